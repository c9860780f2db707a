// What a busy or hostile client can do to the service over plain TCP: every limit answers its
// status before the device is touched, slow and idle connections cannot keep a refund or the
// health answer out, and a pipelined or half-closed client gets every answer it asked for.
#include <vector>

#include "RawHttp.h"
#include "ServiceFixture.h"

namespace {

using ServiceBounds = ServiceFixture;

const std::string kHead = "Host: 127.0.0.1\r\n";

std::string RefundPost(int receipt, const std::string& requestId, const std::string& extra = "") {
  const std::string body = "{\"receipt\": " + std::to_string(receipt) +
                           ", \"reason\": \"R\", \"requestId\": \"" + requestId + "\"}";
  return "POST /v1/refunds HTTP/1.1\r\n" + kHead + "Content-Type: application/json\r\n" + extra +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string Chunked(size_t chunks, size_t size) {
  std::string body;
  char line[16];
  std::snprintf(line, sizeof line, "%zx\r\n", size);
  for (size_t i = 0; i < chunks; ++i) body += line + std::string(size, 'a') + "\r\n";
  return body + "0\r\n\r\n";
}

}  // namespace

TEST_F(ServiceBounds, EachLimitAnswersItsStatusBeforeTheDevice) {
  StartService();
  std::string manyHeaders;
  for (int i = 0; i < 100; ++i) manyHeaders += "X-" + std::to_string(i) + ": 1\r\n";
  const std::string post =
      "POST /v1/refunds HTTP/1.1\r\n" + kHead + "Content-Type: application/json\r\n";
  struct Case {
    const char* what;
    std::string request;
    const char* status;
    const char* code;
  } cases[] = {
      {"headers over 16 kB",
       "GET /v1/health HTTP/1.1\r\n" + kHead + "X-A: " + std::string(20000, 'a') + "\r\n\r\n",
       "431", "request_header_too_large"},
      {"more than 64 headers", "GET /v1/health HTTP/1.1\r\n" + kHead + manyHeaders + "\r\n", "431",
       "request_header_too_large"},
      {"a length over 64 kB, refused unread", post + "Content-Length: 70000\r\n\r\n", "413",
       "body_too_large"},
      {"a chunked body over 64 kB", post + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(10, 8000),
       "413", "body_too_large"},
      // Answered at once: no wait for five bytes less than nothing.
      {"a negative length", post + "Content-Length: -5\r\n\r\n", "400", "bad_request"},
      {"a length and chunks", post + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n",
       "400", "bad_request"},
      {"a coding the service does not read", post + "Transfer-Encoding: gzip\r\n\r\n", "501",
       "not_implemented"},
      {"another HTTP", "GET /v1/health HTTP/2.0\r\n" + kHead + "\r\n", "505",
       "http_version_not_supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string answer = Raw(service_->Port(), c.request);
    EXPECT_EQ(answer.rfind(std::string("HTTP/1.1 ") + c.status + " ", 0), 0u) << answer;
    EXPECT_NE(answer.find(std::string("\"error\":\"") + c.code + "\""), std::string::npos)
        << answer;
    EXPECT_EQ(Answers(answer), 1u) << answer;
  }
  EXPECT_TRUE(printer_->Commands().empty());
  EXPECT_TRUE(journal_->Commands().empty());
}

TEST_F(ServiceBounds, PipelinedRequestsAreAllAnsweredInOrderAndAHalfClosedClientGetsItsRefund) {
  StartService();
  const std::string read = "GET /v1/refunds?receipt=1001 HTTP/1.1\r\n" + kHead + "\r\n";
  const std::string pipelined = Raw(
      service_->Port(), read + "GET /v1/nothing HTTP/1.1\r\n" + kHead + "\r\n" + read +
                            "GET /v1/health HTTP/1.1\r\n" + kHead + "Connection: close\r\n\r\n");
  EXPECT_EQ(Answers(pipelined), 4u) << pipelined;
  const size_t notFound = pipelined.find("HTTP/1.1 404 ");
  ASSERT_NE(notFound, std::string::npos) << pipelined;
  EXPECT_EQ(Count(pipelined.substr(0, notFound), "HTTP/1.1 200 "), 1u) << pipelined;
  EXPECT_EQ(Count(pipelined.substr(notFound), "HTTP/1.1 200 "), 2u) << pipelined;

  // The request whole, then the client's writing side shut: the refund is printed and answered.
  THttpTestClient halfClosed(service_->Port());
  ASSERT_TRUE(halfClosed.Send(RefundPost(1001, "half-1", "Connection: close\r\n")));
  halfClosed.ShutdownWrite();
  const std::string answer = halfClosed.ReadToEnd();
  EXPECT_EQ(answer.rfind("HTTP/1.1 201 ", 0), 0u) << answer;
  EXPECT_EQ(ClosedRefundsOf(1001), 1u);
}

TEST_F(ServiceBounds, SlowAndIdleConnectionsKeepNeitherARefundNorTheHealthOut) {
  TServiceConfig config;
  config.Connections = 16;
  StartService(config);
  // Three times as many connections as the service keeps: some never send a byte, others stop
  // in the middle of their request.
  std::vector<std::unique_ptr<THttpTestClient>> crowd;
  for (int i = 0; i < 48; ++i) {
    crowd.push_back(std::make_unique<THttpTestClient>(service_->Port()));
    if (i % 2 == 1) {
      ASSERT_TRUE(crowd.back()->Send("GET /v1/health HTTP/1.1\r\nHo"));
    }
  }
  const auto health = NewClient()->Get("/v1/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  const auto refund =
      NewClient()->Post("/v1/refunds", R"({"receipt": 1006, "reason": "R", "requestId": "crowd"})",
                        "application/json");
  ASSERT_TRUE(refund);
  EXPECT_EQ(refund->status, 201) << refund->body;
  EXPECT_EQ(ClosedRefundsOf(1006), 1u);
}
