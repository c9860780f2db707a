// The refund service end to end: a real HTTP client, the service in this process, the simulated
// device on a pseudo-terminal. Each endpoint, the same requestId sent again (also while the first
// run is still printing), a lost printer answer settled by the retry, and the requests refused
// before anything touches the device.
#include <future>

#include "FailingRegister.h"
#include "ServiceFixture.h"

namespace {

using nlohmann::json;

std::string RefundBody(int receipt, const std::string& requestId, const std::string& extra = "") {
  return "{\"receipt\": " + std::to_string(receipt) + ", \"reason\": \"R\", \"requestId\": \"" +
         requestId + "\"" + extra + "}";
}

// Holds a refund just after its receipt opened on the printer (the refund layer's test pause
// point), with the device idle meanwhile, until the test lets it go on: the refund is then still
// running however long the test's other requests take.
class RefundPause {
 public:
  explicit RefundPause(const TempDir& dir) : dir_(dir.File("pause")) {
    std::filesystem::create_directories(dir_);
    ::setenv("STORNO_TEST_PAUSE", ("after-open:" + dir_).c_str(), 1);
  }
  ~RefundPause() { Open(); }
  void WaitReached() {
    for (int i = 0; i < 3000 && !std::filesystem::exists(dir_ + "/paused"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(dir_ + "/paused"));
  }
  // The held refund goes on; later ones are not held.
  void Open() {
    ::unsetenv("STORNO_TEST_PAUSE");
    if (std::filesystem::exists(dir_ + "/paused")) TempDir::Write(dir_ + "/resume", "");
  }

 private:
  std::string dir_;
};

class ServiceEndToEnd : public ServiceFixture {};

}  // namespace

TEST_F(ServiceEndToEnd, EachEndpointAgainstTheDevice) {
  StartService();
  const json health = Json(client_->Get("/v1/health"));
  EXPECT_EQ(health["version"], "test");
  EXPECT_EQ(health["printerState"], "ready");
  EXPECT_FALSE(health["printer"]["serialNo"].get<std::string>().empty());
  EXPECT_NE(health["register"].get<std::string>().find("SQLite"), std::string::npos);
  // One health call after another: the printer is always named, even when the end of the call
  // before still holds the device.
  for (int i = 0; i < 50; ++i) {
    const json next = Json(client_->Get("/v1/health"));
    ASSERT_NE(next["printerState"], "unreachable") << i;
    ASSERT_FALSE(next["printer"].is_null()) << i;
  }

  // A receipt in leva: its plan in euro with the leva figures.
  auto result = client_->Get("/v1/receipts/1004");
  ASSERT_TRUE(result);
  ASSERT_EQ(result->status, 200) << result->body;
  json receipt = Json(result);
  EXPECT_EQ(receipt["refundable"], true);
  EXPECT_EQ(receipt["plan"]["payBackCents"], 454);
  EXPECT_EQ(receipt["plan"]["leva"]["rate"], 1.95583);
  EXPECT_NE(receipt["text"].get<std::string>().find("ОБЩА СУМА ЛВ"), std::string::npos);
  EXPECT_TRUE(receipt["refunded"].is_null());

  result = Post(RefundBody(1004, "desk-1"));
  ASSERT_TRUE(result);
  ASSERT_EQ(result->status, 201) << result->body;
  const json refund = Json(result);
  EXPECT_GT(refund["refundReceipt"].get<int>(), 0);
  EXPECT_EQ(refund["paidBackCents"], 454);
  EXPECT_EQ(refund["register"]["state"], "closed");

  const json history = Json(client_->Get("/v1/refunds?receipt=1004"));
  ASSERT_EQ(history["refunds"].size(), 1u);
  EXPECT_EQ(history["refunds"][0]["refundReceipt"], refund["refundReceipt"]);
  EXPECT_FALSE(history["text"].get<std::string>().empty());
  EXPECT_EQ(Json(client_->Get("/v1/refunds"))["refunds"].size(), 1u);

  receipt = Json(client_->Get("/v1/receipts/1004"));
  EXPECT_EQ(receipt["refunded"]["refundReceipt"], refund["refundReceipt"]);
  EXPECT_FALSE(receipt["notice"].is_null());  // refunded already: a repeat must be asked for

  // Another requestId for the receipt refunded already: refused unless "again" names the newest
  // refund receipt; a request made before that refund (naming none, or an older one) is stale.
  result = Post(RefundBody(1004, "desk-2"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 409);
  EXPECT_EQ(Json(result)["error"], "already_refunded");
  const int newest = refund["refundReceipt"].get<int>();
  result = Post(RefundBody(1004, "desk-3", ", \"again\": " + std::to_string(newest + 1)));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 409);
  EXPECT_EQ(Json(result)["error"], "again_stale");
  EXPECT_EQ(Json(result)["field"], "again");
  result = Post(RefundBody(1004, "desk-4", ", \"again\": " + std::to_string(newest)));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 201) << result->body;
  EXPECT_EQ(Json(result)["register"]["repeat"], true);
  EXPECT_EQ(ClosedRefundsOf(1004), 2u);
  // The same again once more: the repeat just made is now the newest, so it is stale.
  result = Post(RefundBody(1004, "desk-5", ", \"again\": " + std::to_string(newest)));
  ASSERT_TRUE(result);
  EXPECT_EQ(Json(result)["error"], "again_stale");
  EXPECT_EQ(ClosedRefundsOf(1004), 2u);

  // Paid in dollars, paid back in dollars: the answer says so, with their euro value.
  result = Post(RefundBody(1005, "desk-usd"));
  ASSERT_TRUE(result);
  ASSERT_EQ(result->status, 201) << result->body;
  const json dollars = Json(result);
  ASSERT_EQ(dollars["payout"].size(), 1u);
  EXPECT_EQ(dollars["payout"][0]["currency"], "USD");
  EXPECT_EQ(dollars["payout"][0]["amountCents"], 1000);
  EXPECT_EQ(dollars["payout"][0]["euro"], 9.2);
  EXPECT_EQ(dollars["paidBackCents"], 920);

  result = client_->Get("/v1/receipts/99999");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 404);
  EXPECT_EQ(Json(result)["error"], "receipt_not_found");
  EXPECT_NE(Json(result)["message"].get<std::string>().find("99999"), std::string::npos);
}

TEST_F(ServiceEndToEnd, EveryQuestionIsAFieldAndOneWithoutItsFieldNamesIt) {
  StartService();
  struct Case {
    int receipt;
    std::string extra;
    int status;
    std::string error, field;
  } cases[] = {
      {1002, "", 422, "question_unanswered", "cashOnlyConfirmed"},
      {1002, ", \"cashOnlyConfirmed\": false", 422, "question_declined", "cashOnlyConfirmed"},
      {1009, "", 422, "question_unanswered", "creditNote"},
      {1010, "", 422, "cannot_be_printed", ""},
      {1001, ", \"creditNote\": 5001", 422, "field_not_asked", "creditNote"},
      {1002, ", \"cashOnlyConfirmed\": true", 201, "", ""},
      {1009, ", \"creditNote\": 5001", 201, "", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.receipt) + c.extra);
    const auto result = Post(RefundBody(c.receipt, "q-" + std::to_string(++n), c.extra));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status) << result->body;
    const json body = Json(result);
    if (c.error.empty()) continue;
    EXPECT_EQ(body["error"], c.error);
    if (!c.field.empty()) {
      EXPECT_EQ(body["field"], c.field);
    }
    EXPECT_FALSE(body["message"].get<std::string>().empty());
  }
  const auto missingReason = Post("{\"receipt\": 1001, \"requestId\": \"no-reason\"}");
  ASSERT_TRUE(missingReason);
  EXPECT_EQ(Json(missingReason)["field"], "reason");
  // Less cash in the drawer than the refund pays back: refused (Ordinance N-18, art. 31) with both
  // amounts, whatever cashExceedsConfirmed says; with the cash put in, the same request goes.
  printer_->SetCash(0, 100);
  int tries = 0;
  for (const std::string extra : {"", ", \"cashExceedsConfirmed\": true"}) {
    const auto exceeds = Post(RefundBody(1001, "cash-" + std::to_string(++tries), extra));
    ASSERT_TRUE(exceeds);
    EXPECT_EQ(exceeds->status, 422) << exceeds->body;
    EXPECT_EQ(Json(exceeds)["error"], "cash_insufficient") << exceeds->body;
    const std::string detail = Json(exceeds)["detail"];
    EXPECT_NE(detail.find("4.90 EUR"), std::string::npos) << detail;
    EXPECT_NE(detail.find("1.00 EUR"), std::string::npos) << detail;
    EXPECT_NE(Json(exceeds)["message"].get<std::string>().find("1.00 EUR"), std::string::npos);
  }
  EXPECT_EQ(ClosedRefundsOf(1001), 0u);
  printer_->SetCash(0, 100000);
  const auto confirmed = Post(RefundBody(1001, "cash-2", ", \"cashExceedsConfirmed\": true"));
  ASSERT_TRUE(confirmed);
  EXPECT_EQ(confirmed->status, 201) << confirmed->body;
}

TEST_F(ServiceEndToEnd, TheSameRequestIdTwiceAndWhileStillPrintingPrintsOneRefund) {
  StartService();
  RefundPause gate(dir_);  // the refund receipt is open; the refund is still going on
  auto firstClient = NewClient();
  auto first = std::async(std::launch::async,
                          [&] { return Post(RefundBody(1001, "pos-7"), firstClient.get()); });
  gate.WaitReached();

  auto meanwhile = Post(RefundBody(1001, "pos-7"));
  ASSERT_TRUE(meanwhile);
  EXPECT_EQ(meanwhile->status, 409);
  EXPECT_EQ(Json(meanwhile)["error"], "request_in_progress");
  EXPECT_FALSE(meanwhile->get_header_value("Retry-After").empty());
  // The register is read while the device is busy.
  const auto rows = client_->Get("/v1/refunds?receipt=1001");
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->status, 200);

  gate.Open();
  const auto firstResult = first.get();
  ASSERT_TRUE(firstResult);
  ASSERT_EQ(firstResult->status, 201) << firstResult->body;

  const auto again = Post(RefundBody(1001, "pos-7"));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 201);
  EXPECT_EQ(again->body, firstResult->body);
  // The same key with another body is not the same request.
  const auto other = Post(RefundBody(1001, "pos-7", ", \"again\": 1"));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 422);
  EXPECT_EQ(Json(other)["error"], "request_id_reused");
  EXPECT_EQ(ClosedRefundsOf(1001), 1u);
}

TEST_F(ServiceEndToEnd, ALostPrinterAnswerThenTheSameRequestGivesOneRefundAndItsFinalResult) {
  StartService();
  struct Step {
    const char* name;
    uint8_t cmd;
    int receipt;
  } steps[] = {{"after the open", 0x90, 1001},
               {"after the payment", 0x35, 1006},
               {"the close's answer", 0x38, 1008}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::string id = std::string("lost-") + step.name;
    printer_->InjectFaultAt(devsim::PrinterFault::kAnswerLost, step.cmd, 1);
    const auto lost = Post(RefundBody(step.receipt, id));
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->status, 502) << lost->body;
    EXPECT_EQ(Json(lost)["error"], "outcome_in_doubt");
    EXPECT_TRUE(Json(lost)["recovery"].is_string());

    const auto retry = Post(RefundBody(step.receipt, id));
    ASSERT_TRUE(retry);
    ASSERT_EQ(retry->status, 201) << retry->body;
    EXPECT_EQ(Json(retry)["register"]["state"], "closed");
    EXPECT_EQ(ClosedRefundsOf(step.receipt), 1u);
    EXPECT_FALSE(printer_->OpenReceipt().has_value());
    // From now on the answer is final.
    const auto later = Post(RefundBody(step.receipt, id));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->body, retry->body);
  }
}

TEST_F(ServiceEndToEnd, ARefundThePrinterClosedIsAnsweredAsDoneThoughTheRegisterMissedTheClose) {
  auto failing = std::make_unique<FailingRegister>(std::move(store_));
  FailingRegister& store = *failing;
  store_ = std::move(failing);
  StartService();
  store.closeRefusals = 1;

  // The money went out: the caller must hear so, or the refund would be paid again by hand.
  const auto done = Post(RefundBody(1001, "close-unrecorded"));
  ASSERT_TRUE(done);
  ASSERT_EQ(done->status, 201) << done->body;
  EXPECT_EQ(Json(done)["register"]["state"], "closed");
  EXPECT_GT(Json(done)["paidBackCents"].get<int>(), 0) << done->body;
  EXPECT_FALSE(Json(done)["notices"].empty());
  EXPECT_EQ(ClosedRefundsOf(1001), 1u);

  // The register learns it from the printer's state; another request prints nothing more.
  const auto other = Post(RefundBody(1001, "another-key"));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 409) << other->body;
  EXPECT_EQ(Json(other)["error"], "already_refunded");
  EXPECT_EQ(ClosedRefundsOf(1001), 1u);
}

TEST_F(ServiceEndToEnd, ARefundInDoubtSettledByAnotherRequestIsTheFinalResultOfItsOwn) {
  StartService();
  printer_->InjectFaultAt(devsim::PrinterFault::kAnswerLost, 0x38, 1);  // the close's answer
  const auto lost = Post(RefundBody(1001, "first"));
  ASSERT_TRUE(lost);
  ASSERT_EQ(lost->status, 502) << lost->body;

  // Another request on the printer resolves the interrupted refund first and says so.
  const auto other = Post(RefundBody(1006, "second"));
  ASSERT_TRUE(other);
  ASSERT_EQ(other->status, 201) << other->body;
  ASSERT_EQ(Json(other)["notices"].size(), 1u);
  EXPECT_NE(Json(other)["notices"][0].get<std::string>().find("1001"), std::string::npos);

  const auto retry = Post(RefundBody(1001, "first"));
  ASSERT_TRUE(retry);
  EXPECT_EQ(retry->status, 201) << retry->body;
  EXPECT_EQ(Json(retry)["register"]["state"], "closed");
  EXPECT_EQ(ClosedRefundsOf(1001), 1u);
  EXPECT_EQ(ClosedRefundsOf(1006), 1u);
}

TEST_F(ServiceEndToEnd, MalformedRequestsAreRefusedBeforeTheDevice) {
  StartService();
  struct Case {
    const char* what;
    std::string body;
    std::string error;
  } cases[] = {
      {"not JSON", "{\"receipt\": 1001,", "bad_json"},
      {"not an object", "[1001]", "bad_json"},
      {"invalid UTF-8", "{\"receipt\": 1001, \"requestId\": \"\xC0\xAF\"}", "bad_json"},
      {"an unknown field", RefundBody(1001, "m-1", ", \"amount\": 5"), "unknown_field"},
      {"a wrong type", "{\"receipt\": \"1001\", \"requestId\": \"m-2\"}", "wrong_type"},
      {"a reason not offered", "{\"receipt\": 1001, \"reason\": \"X\", \"requestId\": \"m\"}",
       "wrong_type"},
      {"no requestId", "{\"receipt\": 1001, \"reason\": \"R\"}", "missing_field"},
      {"an item twice",
       RefundBody(1001, "m-3", ", \"items\": [{\"article\": 1}, {\"article\": 1}]"), "wrong_type"},
      {"a body over 64 kB", RefundBody(1001, "m-4", ", \"x\": \"" + std::string(70000, 'a') + "\""),
       "body_too_large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = Post(c.body);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.error == "body_too_large" ? 413 : 400) << result->body;
    EXPECT_EQ(Json(result)["error"], c.error) << result->body;
  }
  EXPECT_TRUE(printer_->Commands().empty());
  EXPECT_TRUE(journal_->Commands().empty());
  const auto unknown = client_->Get("/v2/nothing");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
  EXPECT_EQ(Json(unknown)["error"], "not_found");
}

TEST_F(ServiceEndToEnd, ATokenIsAskedOfEveryRequest) {
  TServiceConfig config;
  config.Token = "s3cret-token";
  StartService(config);
  struct Case {
    const char* what;
    httplib::Headers headers;
    int status;
  } cases[] = {
      {"none", {}, 401},
      {"another", {{"Authorization", "Bearer s3cret-tokeN"}}, 401},
      {"a prefix of it", {{"Authorization", "Bearer s3cret"}}, 401},
      {"not a bearer", {{"Authorization", "Basic s3cret-token"}}, 401},
      {"the token", {{"Authorization", "Bearer s3cret-token"}}, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = client_->Get("/v1/refunds", c.headers);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    if (c.status == 401) {
      EXPECT_EQ(Json(result)["error"], "unauthorized");
    }
  }
  const auto refund = Post(RefundBody(1001, "t-1"));
  ASSERT_TRUE(refund);
  EXPECT_EQ(refund->status, 401);
  EXPECT_TRUE(printer_->Commands().empty());
}

TEST_F(ServiceEndToEnd, AFullDeviceQueueAnswersBusyAndReadsGoOn) {
  TServiceConfig config;
  config.QueueCapacity = 1;
  StartService(config);
  RefundPause gate(dir_);
  auto c1 = NewClient(), c2 = NewClient();
  auto running =
      std::async(std::launch::async, [&] { return Post(RefundBody(1001, "b-1"), c1.get()); });
  gate.WaitReached();
  auto waiting = std::async(std::launch::async, [&] { return c2->Get("/v1/receipts/1006"); });
  // Time for the waiting search to take the one place in the queue.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto busy = client_->Get("/v1/receipts/1007");
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->status, 503);
  EXPECT_EQ(Json(busy)["error"], "printer_busy");
  EXPECT_FALSE(busy->get_header_value("Retry-After").empty());
  const auto health = Json(client_->Get("/v1/health"));
  EXPECT_EQ(health["printerState"], "busy");
  gate.Open();
  EXPECT_EQ(running.get()->status, 201);
  EXPECT_EQ(waiting.get()->status, 200);
}
