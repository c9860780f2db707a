#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "LocalPorts.h"
#include "PgTestDatabase.h"
#include "RegisterTestSupport.h"
#include "TcpProxy.h"
#include "common/TempDir.h"
#include "register/OpenRegister.h"
#include "register/PendingRegister.h"
#include "register/PgRegister.h"
#include "register/PgSchema.h"

using namespace refreg;
using Clock = std::chrono::steady_clock;

namespace {

// "postgresql://storno:PASSWORD@127.0.0.1:PORT/storno_test"
struct ServerUrl {
  std::string user, password, port, rest;
  static ServerUrl Of(const std::string& url) {
    static const std::regex form(R"(postgresql://([^:@]+):([^@]+)@127\.0\.0\.1:(\d+)(/.*))");
    std::smatch m;
    if (!std::regex_match(url, m, form)) throw std::runtime_error("unexpected test URL " + url);
    return {m[1], m[2], m[3], m[4]};
  }
  std::string With(const std::string& password, uint16_t port) const {
    return "postgresql://" + user + ":" + password + "@127.0.0.1:" + std::to_string(port) + rest;
  }
};

class PgRegisterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PgTestDatabase::Url().empty()) GTEST_SKIP() << "STORNO_TEST_PG_URL is not set";
    schema_.emplace();
    url_ = ServerUrl::Of(schema_->Url());
  }
  uint16_t ServerPort() const { return static_cast<uint16_t>(std::stoi(url_.port)); }
  // The test's own schema through another port (the relay's).
  std::string Via(uint16_t port) const { return url_.With(url_.password, port); }

  // Runs `open`, which must fail as Open within a generous bound, and returns the text.
  std::string OpenRefusal(const std::function<void()>& open) {
    const auto start = Clock::now();
    std::string text;
    try {
      open();
      ADD_FAILURE() << "opened";
    } catch (const RegisterError& e) {
      EXPECT_EQ(e.kind(), RegisterError::Kind::Open) << e.what();
      text = e.what();
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(60));
    EXPECT_EQ(text.find(url_.password), std::string::npos) << text;
    return text;
  }

  std::optional<PgTestSchema> schema_;
  ServerUrl url_;
};

// Catches the RegisterError of `call`; fails the test when there is none.
RegisterError ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const RegisterError& e) {
    return e;
  }
  ADD_FAILURE() << "no error";
  return RegisterError(RegisterError::Kind::Open, "none");
}

}  // namespace

TEST_F(PgRegisterTest, TheStoreIsNamedWithoutItsPassword) {
  auto reg = OpenRefundRegister(schema_->Url());
  const std::string described = reg->Describe();
  EXPECT_EQ(described.rfind("PostgreSQL postgresql://storno@127.0.0.1:" + url_.port + "/", 0), 0u)
      << described;
  EXPECT_EQ(described.find(url_.password), std::string::npos) << described;

  RefundAttempt missing = SampleAttempt(3);
  missing.Id = 12345;
  const RegisterError e = ErrorOf([&] { reg->Update(missing); });
  EXPECT_EQ(e.kind(), RegisterError::Kind::Write);
  EXPECT_FALSE(e.ConnectionLost());
  EXPECT_NE(std::string(e.what()).find("postgresql://storno@"), std::string::npos) << e.what();
  EXPECT_EQ(std::string(e.what()).find(url_.password), std::string::npos) << e.what();
}

TEST_F(PgRegisterTest, AServerThatCannotBeUsedIsAnOpenErrorAndTheCallReturns) {
  LocalPort closed, silent(true);
  struct Case {
    const char* what;
    std::string uri;
  };
  const Case cases[] = {
      {"closed port", Via(closed.Port())},
      {"refused login", url_.With("wrong-password", ServerPort())},
      {"unknown database", "postgresql://" + url_.user + ":" + url_.password +
                               "@127.0.0.1:" + url_.port + "/no_such_database"},
      {"bad URI", "postgresql://" + url_.user + ":" + url_.password + "@127.0.0.1:port/x"},
      // Takes the connection but never answers: the connect time-out ends the wait.
      {"silent server", WithParameter(Via(silent.Port()), "connect_timeout=2")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = OpenRefusal([&] { OpenRefundRegister(c.uri); });
    EXPECT_NE(text.find("postgresql://storno@127.0.0.1"), std::string::npos) << text;
    EXPECT_EQ(text.find("wrong-password"), std::string::npos) << text;
  }
}

TEST_F(PgRegisterTest, AnotherProgramsRefundAttemptTableIsRefusedUntouched) {
  schema_->Exec("CREATE TABLE refund_attempt (id integer); INSERT INTO refund_attempt VALUES (7)");
  const std::string text = OpenRefusal([&] { OpenPgRegister(schema_->Url()); });
  EXPECT_NE(text.find("another program"), std::string::npos) << text;
  EXPECT_EQ(schema_->Value("SELECT string_agg(id::text, ',') FROM refund_attempt"), "7");
  EXPECT_EQ(schema_->Value("SELECT to_regclass('schema_version') IS NULL"), "t");
}

TEST_F(PgRegisterTest, ALostConnectionFailsTheCallAndTheNextCallConnectsAgain) {
  TcpProxy relay(ServerPort());
  auto reg = OpenPgRegister(Via(relay.Port()));
  RefundAttempt a = SampleAttempt(5);
  reg->Begin(a);

  relay.Set(TcpProxy::Mode::Cut);
  a.State = AttemptState::Opened;
  const RegisterError write = ErrorOf([&] { reg->Update(a); });
  EXPECT_EQ(write.kind(), RegisterError::Kind::Write) << write.what();
  EXPECT_TRUE(write.ConnectionLost()) << write.what();
  const RegisterError read = ErrorOf([&] { reg->History(std::nullopt); });
  EXPECT_EQ(read.kind(), RegisterError::Kind::Read) << read.what();
  EXPECT_TRUE(read.ConnectionLost()) << read.what();
  RefundAttempt b = SampleAttempt(6);
  EXPECT_TRUE(ErrorOf([&] { reg->Begin(b); }).ConnectionLost());

  relay.Set(TcpProxy::Mode::Relay);
  reg->Update(a);
  EXPECT_EQ(reg->History(5).at(0).State, AttemptState::Opened);
  EXPECT_EQ(schema_->Value("SELECT count(*) FROM refund_attempt"), "1");
}

TEST_F(PgRegisterTest, AConnectionClosedWhileIdleIsOpenedAgainUnnoticed) {
  // As after a restart of the server between two refunds.
  TcpProxy relay(ServerPort());
  auto reg = OpenPgRegister(Via(relay.Port()));
  relay.Set(TcpProxy::Mode::Cut);
  relay.Set(TcpProxy::Mode::Relay);
  RefundAttempt a = SampleAttempt(8);
  EXPECT_NO_THROW(reg->Begin(a));
  relay.Set(TcpProxy::Mode::Cut);
  relay.Set(TcpProxy::Mode::Relay);
  EXPECT_EQ(reg->History(8).size(), 1u);
}

TEST_F(PgRegisterTest, AServerThatStopsAnsweringFailsTheCallInTime) {
  TcpProxy relay(ServerPort());
  PgOptions quick;
  quick.StatementTimeoutMs = 300;
  auto reg = OpenPgRegister(Via(relay.Port()), PgRegisterMigrations(), quick);
  RefundAttempt a = SampleAttempt(9);
  reg->Begin(a);

  relay.Set(TcpProxy::Mode::Freeze);
  a.State = AttemptState::Opened;
  const auto start = Clock::now();
  const RegisterError e = ErrorOf([&] { reg->Update(a); });
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(e.kind(), RegisterError::Kind::Write) << e.what();
  EXPECT_TRUE(e.ConnectionLost()) << e.what();

  relay.Set(TcpProxy::Mode::Relay);
  reg->Update(a);
  EXPECT_EQ(reg->History(9).at(0).State, AttemptState::Opened);
}

TEST_F(PgRegisterTest, AnOutcomeKeptWhileTheServerWasAwayReachesItAtTheNextStart) {
  TempDir dir;
  const std::string pending = dir.File("storno-refunds.pending");
  TcpProxy relay(ServerPort());
  RefundAttempt a = SampleAttempt(11);
  {
    PendingRegister reg(OpenPgRegister(Via(relay.Port())), pending);
    reg.Begin(a);
    a.State = AttemptState::Opened;
    reg.Update(a);
    relay.Set(TcpProxy::Mode::Cut);  // the server goes away with the refund receipt open
    a.State = AttemptState::Paid;
    a.PaymentsSent = 1;
    EXPECT_NO_THROW(reg.Update(a));
    a.State = AttemptState::Closed;
    EXPECT_NO_THROW(reg.Update(a));
    EXPECT_TRUE(reg.HasPending());
    RefundAttempt next = SampleAttempt(12);
    EXPECT_THROW(reg.Begin(next), RegisterError);
  }
  EXPECT_EQ(schema_->Value("SELECT state FROM refund_attempt"), "opened");

  relay.Set(TcpProxy::Mode::Relay);
  PendingRegister restarted(OpenPgRegister(Via(relay.Port())), pending);
  EXPECT_FALSE(restarted.HasPending());
  EXPECT_FALSE(std::filesystem::exists(pending));
  EXPECT_EQ(schema_->Value("SELECT state || ' ' || payments_sent || ' ' || (ended_at <> '')"
                           " FROM refund_attempt"),
            "closed 1 true");
}

TEST_F(PgRegisterTest, TheHeadOfficeViewSumsTheClosedRefundsPerDayPrinterAndReason) {
  auto reg = OpenPgRegister(schema_->Url());
  const auto record = [&](int32_t no, char reason, AttemptState end) {
    RefundAttempt a = SampleAttempt(no);
    a.Reason = reason;
    a.ArticlesTotalCents = 1000 * no;
    a.PaidBackCents = 900 * no;
    reg->Begin(a);
    a.State = end;
    reg->Update(a);
  };
  record(1, 'R', AttemptState::Closed);
  record(2, 'R', AttemptState::Closed);
  record(3, 'O', AttemptState::Closed);
  record(4, 'R', AttemptState::Failed);
  record(5, 'R', AttemptState::Paid);
  EXPECT_EQ(schema_->Value("SELECT string_agg(concat_ws(' ', length(day), printer_fmin, reason,"
                           " refunds, articles_total_cents, paid_back_cents), '; '"
                           " ORDER BY reason) FROM refund_day_summary"),
            "10 50123456 O 1 3000 2700; 10 50123456 R 2 3000 2700");
}
