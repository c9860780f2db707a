// The service's pure parts: the request codec, the listen options, the token, the error
// catalogue, the questions' fields and the device queue.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "app/cli/CommandLine.h"
#include "app/service/AccessToken.h"
#include "app/service/DeviceQueue.h"
#include "app/service/ErrorCatalogue.h"
#include "app/service/RequestCodec.h"
#include "app/service/ServeOptions.h"
#include "app/service/ServiceAnswerer.h"
#include "base/RefundRuleTexts.h"
#include "base/StrResUnit.h"
#include "common/TempDir.h"
#include "platform/Cp1251.h"

namespace {

// Gives "code" or "code:field" for a refused body and an empty string for an accepted one: a body
// without receipt gives "missing_field:receipt".
std::string ErrorOf(const std::string& body) {
  const auto decoded = DecodeRefundRequest(body);
  const auto* e = std::get_if<TServiceError>(&decoded);
  return e ? e->Code + (e->Field.empty() ? "" : ":" + e->Field) : "";
}

}  // namespace

TEST(RequestCodec, ReadsEveryFieldAndTheSameRequestHasOneCanonicalForm) {
  const auto decoded = DecodeRefundRequest(
      R"({"requestId": "k-1", "receipt": 1009, "reason": "T", "creditNote": 5001,
          "items": [{"article": 2, "quantity": 0.5}, {"article": 1}],
          "cashOnlyConfirmed": true, "cashExceedsConfirmed": false,
          "numberMismatchConfirmed": true, "again": 101})");
  ASSERT_TRUE(std::holds_alternative<TRefundRequestBody>(decoded)) << ErrorOf("");
  const auto& r = std::get<TRefundRequestBody>(decoded);
  EXPECT_EQ(r.Receipt, 1009);
  EXPECT_EQ(r.Reason, 'T');
  EXPECT_EQ(r.CreditNote, 5001);
  // Quantities are kept in thousandths, so 0.5 becomes 500, an item without quantity gets 0, and
  // items keep their request order.
  EXPECT_EQ(r.Items, (std::vector<TRefundItem>{{2, 500}, {1, 0}}));
  EXPECT_EQ(r.CashOnlyConfirmed, true);
  EXPECT_EQ(r.CashExceedsConfirmed, false);
  EXPECT_EQ(r.NumberMismatchConfirmed, true);
  EXPECT_EQ(r.Again, 101);
  EXPECT_EQ(r.RequestId, "k-1");

  // Canonical ignores key order and whitespace, so a and b match, yet it changes with any value,
  // as reason R against O shows.
  const auto a = DecodeRefundRequest(R"({"receipt":1,"requestId":"x","reason":"R"})");
  const auto b =
      DecodeRefundRequest("{ \"reason\" : \"R\",\n \"requestId\":\"x\", \"receipt\": 1 }");
  EXPECT_EQ(std::get<TRefundRequestBody>(a).Canonical, std::get<TRefundRequestBody>(b).Canonical);
  const auto c = DecodeRefundRequest(R"({"receipt":1,"requestId":"x","reason":"O"})");
  EXPECT_NE(std::get<TRefundRequestBody>(a).Canonical, std::get<TRefundRequestBody>(c).Canonical);
}

TEST(RequestCodec, RefusesWhatIsNotARefundRequest) {
  struct Case {
    std::string body, error;
  } cases[] = {
      {"", "bad_json"},
      {"{\"receipt\": 1", "bad_json"},
      {"\"text\"", "bad_json"},
      {R"({"receipt": 1, "requestId": "k", "Receipt": 2})", "unknown_field:Receipt"},
      {R"({"receipt": 0, "requestId": "k"})", "wrong_type:receipt"},
      {R"({"receipt": 1.5, "requestId": "k"})", "wrong_type:receipt"},
      {R"({"receipt": 4294967297, "requestId": "k"})", "wrong_type:receipt"},
      {R"({"receipt": 1, "requestId": ""})", "wrong_type:requestId"},
      {R"({"receipt": 1, "requestId": 7})", "wrong_type:requestId"},
      {R"({"receipt": 1})", "missing_field:requestId"},
      {R"({"requestId": "k"})", "missing_field:receipt"},
      {R"({"receipt": 1, "requestId": "k", "reason": "r"})", "wrong_type:reason"},
      {R"({"receipt": 1, "requestId": "k", "creditNote": "5001"})", "wrong_type:creditNote"},
      {R"({"receipt": 1, "requestId": "k", "creditNote": 0})", "wrong_type:creditNote"},
      {R"({"receipt": 1, "requestId": "k", "again": true})", "wrong_type:again"},
      {R"({"receipt": 1, "requestId": "k", "again": 0})", "wrong_type:again"},
      {R"({"receipt": 1, "requestId": "k", "cashOnlyConfirmed": null})",
       "wrong_type:cashOnlyConfirmed"},
      {R"({"receipt": 1, "requestId": "k", "items": []})", "wrong_type:items"},
      {R"({"receipt": 1, "requestId": "k", "items": [{"quantity": 1}]})",
       "missing_field:items[0].article"},
      {R"({"receipt": 1, "requestId": "k", "items": [{"article": 1, "quantity": 0.0005}]})",
       "wrong_type:items[0].quantity"},
      {R"({"receipt": 1, "requestId": "k", "items": [{"article": 1, "quantity": -1}]})",
       "wrong_type:items[0].quantity"},
      {R"({"receipt": 1, "requestId": "k", "items": [{"article": 1, "price": 1}]})",
       "unknown_field:items[0].price"},
      {R"({"receipt": 1, "requestId": "k", "items": [{"article": 1}, {"article": 1}]})",
       "wrong_type:items[1].article"},
  };
  // Each body yields one error naming its field, with array paths like items[1].article. Keys are
  // case-sensitive, so "Receipt" is unknown rather than a second receipt; receipt, creditNote and
  // again must be positive whole numbers and receipt not too large; reason must not be lowercase;
  // items must be non-empty, quantities positive and no finer than thousandths, and a repeated
  // article is refused at its second place.
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.body), c.error) << c.body;
  // A requestId of 201 characters is refused, so the limit is at most 200.
  EXPECT_EQ(ErrorOf("{\"receipt\": 1, \"requestId\": \"" + std::string(201, 'k') + "\"}"),
            "wrong_type:requestId");
}

TEST(ServeOptions, ListenAddressesAndWhatGuardsThem) {
  struct Case {
    const char* text;
    bool ok;
    const char* address;
    int port;
  } cases[] = {
      {"127.0.0.1:8715", true, "127.0.0.1", 8715},
      {"0.0.0.0:80", true, "0.0.0.0", 80},
      {"[::1]:9000", true, "::1", 9000},
      {"localhost:0", true, "localhost", 0},
      {"127.0.0.1", false, "", 0},
      {"127.0.0.1:65536", false, "", 0},
      {"::1:9000", false, "", 0},
      {"host.example:80", false, "", 0},
      {":8715", false, "", 0},
      {"127.0.0.1:-1", false, "", 0},
  };
  // Only addresses with an explicit port from 0 to 65535 parse; IPv6 needs brackets, because a
  // bare "::1:9000" cannot be split. host.example is refused while localhost is accepted, and port
  // 0 is accepted.
  for (const Case& c : cases) {
    const auto parsed = ParseListen(c.text);
    ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(parsed->Address, c.address);
    EXPECT_EQ(parsed->Port, c.port);
  }
  // Loopback means a strict dotted quad starting 127, ::1 or localhost; short or long quads, an
  // octet over 255, leading zeros, empty octets, trailing space and the unspecified addresses all
  // fail.
  for (const char* loopback : {"127.0.0.1", "127.1.2.3", "::1", "localhost"})
    EXPECT_TRUE(IsLoopbackAddress(loopback)) << loopback;
  for (const char* other : {"0.0.0.0", "10.0.0.1", "::", "128.0.0.1", "127.0.0", "127.0.0.256",
                            "127.0.0.1.1", "0127.0.0.1", "127..0.1", "127.0.0.1 "})
    EXPECT_FALSE(IsLoopbackAddress(other)) << other;

  // Default options pass; a non-loopback address passes only with a token file, a certificate and
  // a key all set.
  TServeOptions open;
  EXPECT_EQ(ServeOptionsProblem(open), "");
  open.Address = "0.0.0.0";
  EXPECT_NE(ServeOptionsProblem(open), "");
  open.TokenFile = "token";
  EXPECT_NE(ServeOptionsProblem(open), "");  // a token without TLS travels in clear
  open.TlsCert = "cert.pem";
  EXPECT_NE(ServeOptionsProblem(open), "");  // no key
  open.TlsKey = "key.pem";
  EXPECT_EQ(ServeOptionsProblem(open), "");
}

TEST(AccessToken, TheFileAndTheHeader) {
  TempDir dir;
  std::string error;
  TempDir::Write(dir.File("token"), "  s3cret \n second line\n");
  // Only the first line counts, trimmed at both ends, so the second line is ignored.
  EXPECT_EQ(ReadAccessToken(dir.File("token"), error), "s3cret");
  for (const char* bad : {"", "\n\n", "two words\n"}) {
    TempDir::Write(dir.File("bad"), bad);
    EXPECT_FALSE(ReadAccessToken(dir.File("bad"), error).has_value()) << bad;
  }
  // A missing file fails with an error text that names the file.
  EXPECT_FALSE(ReadAccessToken(dir.File("missing"), error).has_value());
  EXPECT_NE(error.find("missing"), std::string::npos);

  // The scheme's name is case-insensitive, the token is not.
  for (const char* header : {"Bearer s3cret", "bearer s3cret", "BEARER s3cret"})
    EXPECT_TRUE(BearerMatches(header, "s3cret")) << header;
  // The token must follow exactly one space and match in full and in case; a prefix, an extension,
  // a doubled space, no scheme or another scheme all fail.
  for (const char* header : {"", "Bearer ", "Bearer s3cre", "Bearer s3crett", "Bearer S3CRET",
                             "s3cret", "Bearer  s3cret", "Basic s3cret"})
    EXPECT_FALSE(BearerMatches(header, "s3cret")) << header;
}

TEST(ErrorCatalogue, CoreFailuresHaveStableCodesAndFittingStatusesByKind) {
  using K = TFailureKind;
  struct Case {
    K kind;
    const char* code;
    int status;
    bool retryable;
  } cases[] = {
      {K::ReceiptNotFound, "receipt_not_found", 404, false},
      {K::InvalidReceiptNo, "invalid_receipt_number", 400, false},
      {K::AlreadyRefunded, "already_refunded", 409, false},
      {K::RefundInProgress, "refund_in_progress", 409, true},
      {K::CannotBePrinted, "cannot_be_printed", 422, false},
      {K::PrinterUnreachable, "printer_unreachable", 503, true},
      {K::RegisterUnavailable, "register_unavailable", 503, true},
      {K::OutcomeInDoubt, "outcome_in_doubt", 502, true},
      {K::CashInsufficient, "cash_insufficient", 422, true},
      {K::PrinterFailure, "printer_failure", 502, true},
  };
  // The operator's text is the message, whatever it says: the code comes from the kind alone.
  const std::string user = msgNoPaper + "\r" + msgAlreadyRefunded;
  // Each kind maps to a fixed code, status and retry flag, while the message is the operator text
  // converted from CP1251 to UTF-8 with "\r" turned to "\n". Recovery asks to resend with the same
  // requestId only for OutcomeInDoubt.
  for (const Case& c : cases) {
    const TServiceError e = CoreFailure(c.kind, user, "technical");
    EXPECT_EQ(e.Code, c.code);
    EXPECT_EQ(e.Status, c.status) << c.code;
    EXPECT_EQ(e.Retryable, c.retryable) << c.code;
    EXPECT_EQ(e.Message, platform::Cp1251ToUtf8(msgNoPaper + "\n" + msgAlreadyRefunded));
    EXPECT_EQ(e.Recovery.find("same requestId") != std::string::npos, c.kind == K::OutcomeInDoubt)
        << c.code;
  }
  // No path and no device command reaches a program: the file name stays, the log has the rest.
  const TServiceError located =
      CoreFailure(K::RegisterUnavailable, msgRegisterError + " /var/lib/storno/refunds.db",
                  "cannot open /var/lib/storno/refunds.db: locked\nCommunication error. "
                  "[CMD:SKLEN]Send command Fail\n[SendCommand:SKLEN 9999 9999 010 0]");
  // Paths shrink to their file names in both Message and Detail, and lines carrying device
  // commands are left out of Detail.
  EXPECT_EQ(located.Message.find("/var/lib"), std::string::npos) << located.Message;
  EXPECT_NE(located.Message.find("refunds.db"), std::string::npos) << located.Message;
  EXPECT_EQ(located.Detail.find("/var/lib"), std::string::npos) << located.Detail;
  EXPECT_EQ(located.Detail.find("SKLEN"), std::string::npos) << located.Detail;
  EXPECT_NE(located.Detail.find("cannot open refunds.db: locked"), std::string::npos);
  // Without a location the register's message does not end in an empty "Файл:".
  const std::string bare = platform::Cp1251ToUtf8(msgRegisterUnavailable);
  // Without a location the message equals the plain converted text.
  EXPECT_EQ(CoreFailure(K::RegisterUnavailable, msgRegisterUnavailable, "x").Message, bare);
  // The service's own errors take their status from the code, 422 for question_unanswered, and the
  // message names the field; an unknown code falls back to "internal".
  const TServiceError own = ServiceError("question_unanswered", "d", "creditNote");
  EXPECT_EQ(own.Status, 422);
  EXPECT_NE(own.Message.find("creditNote"), std::string::npos);
  EXPECT_EQ(ServiceError("no such code", "d").Code, "internal");
}

// An unset field answers no and is recorded as missing, a field set to false answers no and is
// recorded as declined, and only the first missing field is kept.
TEST(ServiceAnswerer, EachQuestionKindTakesItsFieldAndTheFirstMissingOneIsNamed) {
  const auto ask = [](TServiceAnswerer& a, TQuestionKind kind, const std::string& text = "") {
    return a.Ask(TRefundQuestion{kind, text});
  };
  TServiceAnswers answers;
  answers.CashOnlyConfirmed = true;
  answers.NumberMismatchConfirmed = false;
  answers.Reason = 'T';
  TServiceAnswerer answerer(answers);
  EXPECT_TRUE(ask(answerer, TQuestionKind::CashOnly).Yes);
  EXPECT_EQ(ask(answerer, TQuestionKind::Reason).Reason, 'T');
  EXPECT_FALSE(ask(answerer, TQuestionKind::CreditNoteNo).Yes);
  EXPECT_EQ(answerer.MissingField(), "creditNote");
  EXPECT_FALSE(ask(answerer, TQuestionKind::RefundAgain).Yes);
  EXPECT_EQ(answerer.MissingField(), "creditNote");  // the first one stays
  // NumberMismatchConfirmed is false but never asked here, so nothing is declined.
  EXPECT_EQ(answerer.DeclinedField(), "");

  TServiceAnswerer declining(answers);
  EXPECT_FALSE(ask(declining, TQuestionKind::NumberMismatch).Yes);
  EXPECT_EQ(declining.DeclinedField(), "numberMismatchConfirmed");
  EXPECT_EQ(declining.MissingField(), "");
  // The printer's own credit-note number: taken with the request's creditNote, and told back.
  const std::string printerNo = msgCreditNoteByPrinter + ": 42";
  TServiceAnswerer noNumber(answers);
  // The printer's own credit-note number is accepted only when creditNote is set; then its text
  // goes to Infos and a later CreditNoteNo answers with the request's number.
  EXPECT_FALSE(ask(noNumber, TQuestionKind::PrinterCreditNoteNo, printerNo).Yes);
  EXPECT_EQ(noNumber.MissingField(), "creditNote");
  answers.CreditNote = "6001";
  TServiceAnswerer taking(answers);
  EXPECT_TRUE(ask(taking, TQuestionKind::PrinterCreditNoteNo, printerNo).Yes);
  EXPECT_EQ(taking.Infos(), std::vector<std::string>{printerNo});
  EXPECT_EQ(ask(taking, TQuestionKind::CreditNoteNo).Text, "6001");
  // A repeat is never answered yes here: the request's "again" decides it before the refund.
  EXPECT_FALSE(ask(taking, TQuestionKind::OtherRequest).Yes);
}

TEST(DeviceQueue, OneJobAtATimeABoundAndAStopThatLetsTheRunningJobFinish) {
  // With bound 1, one running and one waiting job fill the queue: the third TrySubmit fails and
  // Pending counts both.
  TDeviceQueue queue(1);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;
  std::atomic<int> ran{0}, dropped{0};
  // Each job is handed a flag: true when it runs, false when Stop drops it unrun.
  ASSERT_TRUE(queue.TrySubmit([&](bool run) {
    started.set_value();
    released.wait();
    if (run) ++ran;
  }));
  started.get_future().wait();
  EXPECT_TRUE(queue.TrySubmit([&](bool run) { ++(run ? ran : dropped); }));
  EXPECT_FALSE(queue.TrySubmit([&](bool) { ADD_FAILURE() << "taken beyond the bound"; }));
  EXPECT_EQ(queue.Pending(), 2u);
  auto stopping = std::async(std::launch::async, [&] { queue.Stop(); });
  // Stop waits for the running job, so it is still blocked while that job is held.
  EXPECT_EQ(stopping.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  release.set_value();
  stopping.get();
  // After Stop the held job has run, the waiting one was dropped, and TrySubmit is refused.
  EXPECT_EQ(ran.load(), 1);
  EXPECT_EQ(dropped.load(), 1);
  EXPECT_FALSE(queue.TrySubmit([&](bool) {}));
}

TEST(ServeCommandLine, ServeTakesItsOptionsAfterTheCommand) {
  const auto parsed = ParseCommandLine({"--demo", "serve", "--listen", "[::1]:9000", "--token-file",
                                        "t", "--tls-cert", "c.pem", "--tls-key", "k.pem"});
  ASSERT_TRUE(parsed.Ok) << parsed.Error;
  EXPECT_EQ(parsed.Line.Command, TCommand::cmdServe);
  EXPECT_TRUE(parsed.Line.Demo);
  EXPECT_EQ(parsed.Line.Serve.Address, "::1");
  EXPECT_EQ(parsed.Line.Serve.Port, 9000);
  EXPECT_EQ(parsed.Line.Serve.TokenFile, "t");
  EXPECT_EQ(parsed.Line.Serve.TlsKey, "k.pem");
  const auto plain = ParseCommandLine({"serve"});
  ASSERT_TRUE(plain.Ok);
  EXPECT_EQ(plain.Line.Serve.Address, "127.0.0.1");
  EXPECT_EQ(plain.Line.Serve.Port, 8715);
  // Refused: a missing value, an option serve does not take, a stray number, an empty token file,
  // and a non-loopback address without token and TLS.
  for (const std::vector<std::string>& misuse :
       std::vector<std::vector<std::string>>{{"serve", "--listen"},
                                             {"serve", "--yes"},
                                             {"serve", "1001"},
                                             {"serve", "--token-file", ""},
                                             {"serve", "--listen", "10.0.0.1:80"}})
    EXPECT_FALSE(ParseCommandLine(misuse).Ok) << misuse.back();
}
