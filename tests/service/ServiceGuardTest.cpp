// The service is for programs, never for web pages: what a page can make a browser send is
// refused before the device is touched, and the HTTP edges answer as HTTP/1.1 says.
#include "RawHttp.h"
#include "ServiceFixture.h"
#include "app/service/RequestGuard.h"

namespace {

using ServiceGuardTest = ServiceFixture;

// What an HTML form with enctype=text/plain on any page posts: no script needed.
const std::string kFormBody = R"({"receipt":1006,"reason":"R","requestId":"x="})";

// The six cases differ only in headers and Content-Type; each refusal carries a JSON error code
// and no Access-Control-Allow-Origin header, and the final checks show that no request, refused or
// misdirected, left commands or paper on the fake printer.
TEST_F(ServiceGuardTest, WhatAPageCanSendIsRefusedBeforeTheDevice) {
  StartService();
  struct Case {
    const char* name;
    httplib::Headers headers;
    std::string contentType;
    int status;
    const char* code;
  } cases[] = {
      {"a cross-site text/plain form",
       {{"Origin", "http://evil.example"}},
       "text/plain",
       403,
       "forbidden_origin"},
      {"the same form posted as JSON by a page's script",
       {{"Origin", "http://evil.example"}, {"Sec-Fetch-Site", "cross-site"}},
       "application/json",
       403,
       "forbidden_origin"},
      {"a page's request without Origin",
       {{"Sec-Fetch-Site", "same-site"}},
       "application/json",
       403,
       "forbidden_origin"},
      {"text/plain from a program", {}, "text/plain", 415, "unsupported_media_type"},
      {"a form's url-encoded body",
       {},
       "application/x-www-form-urlencoded",
       415,
       "unsupported_media_type"},
      {"a rebinding page's Host",
       {{"Host", "attacker.example:18803"}},
       "application/json",
       421,
       "misdirected_request"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The body is the same in every case, so each status here comes from headers and media type
    // alone: a foreign Origin or a same-site Sec-Fetch-Site gives 403, a non-JSON type 415, a
    // foreign Host 421.
    const auto res = client_->Post("/v1/refunds", c.headers, kFormBody, c.contentType);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(Json(res)["error"], c.code) << res->body;
    // With no Access-Control-Allow-Origin a browser also withholds the refusal's body from the
    // page's script.
    EXPECT_TRUE(res->get_header_value("Access-Control-Allow-Origin").empty());
  }
  // The Host check covers reads too: a receipt lookup under a foreign Host is answered 421 as
  // well.
  const auto read = client_->Get("/v1/receipts/1006", {{"Host", "attacker.example:18803"}});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, 421);
  EXPECT_TRUE(printer_->Commands().empty());
  EXPECT_TRUE(printer_->PaperRoll().empty());
}

// Listed hosts and origins widen what passes; loopback names pass without being listed.
TEST_F(ServiceGuardTest, ListedNamesAndOriginsAreLetThrough) {
  TServiceConfig config;
  config.Guard.Hosts = {"till-1"};
  config.Guard.Origins = {"https://pos.shop.example"};
  StartService(config);
  // TILL-1 matches the listed till-1, so host names are compared without regard to case, and the
  // port after the colon plays no part.
  for (const char* host : {"localhost", "127.0.0.1", "TILL-1"}) {
    SCOPED_TRACE(host);
    const auto res = client_->Get("/v1/health", {{"Host", std::string(host) + ":8715"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
  }
  // A listed Origin passes even when marked cross-site, and the answer echoes that exact origin.
  const auto page = client_->Get(
      "/v1/health", {{"Origin", "https://pos.shop.example"}, {"Sec-Fetch-Site", "cross-site"}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Access-Control-Allow-Origin"), "https://pos.shop.example");
  const auto typed = client_->Get("/v1/health", {{"Sec-Fetch-Site", "none"}});  // typed by hand
  ASSERT_TRUE(typed);
  // Sec-Fetch-Site none with no Origin passes as a program's request would.
  EXPECT_EQ(typed->status, 200);
}

TEST_F(ServiceGuardTest, MethodsPathsAndTokensAsHttpSays) {
  TServiceConfig config;
  config.Token = "s3cret";
  StartService(config);
  client_->set_bearer_token_auth("s3cret");
  // DELETE is allowed on none of the three routes, and each 405 still names the allowed methods.
  for (const char* path : {"/v1/health", "/v1/refunds", "/v1/receipts/1001"}) {
    SCOPED_TRACE(path);
    const auto res = client_->Delete(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 405);
    EXPECT_EQ(Json(res)["error"], "method_not_allowed");
    EXPECT_FALSE(res->get_header_value("Allow").empty());
  }
  // The refunds route allows GET and POST, listed in that order and joined by a comma and a space.
  EXPECT_EQ(client_->Put("/v1/refunds", "{}", "application/json")->get_header_value("Allow"),
            "GET, POST");
  // A sign, an encoded leading space, a leading zero, a negative and an oversized value are each
  // refused as numbers, matching IsPlainNumber's cases below.
  for (const char* number : {"+1004", "%201004", "01004", "-5", "99999999999"}) {
    SCOPED_TRACE(number);
    const auto res = client_->Get(std::string("/v1/receipts/") + number);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(Json(res)["error"], "invalid_receipt_number") << res->body;
  }
  // A 20000-digit path is refused for its length with 414, not as an invalid number.
  const auto longUrl = client_->Get("/v1/receipts/" + std::string(20000, '1'));
  ASSERT_TRUE(longUrl);
  EXPECT_EQ(longUrl->status, 414);
  EXPECT_EQ(Json(longUrl)["error"], "uri_too_long");

  httplib::Client lower("127.0.0.1", service_->Port());
  // A second client without the bearer setup sends a lowercase scheme name and still gets 200.
  const auto res = lower.Get("/v1/health", {{"Authorization", "bearer s3cret"}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);

  // A request with a wrong token is answered and its connection closed: the body it carried
  // is never read as a request of its own.
  const std::string smuggled = "GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  // Content-Length covers the embedded GET exactly, so if the 401 left the connection open with
  // that body unread, it would be parsed as a second request and answered.
  const std::string answer =
      Raw(service_->Port(),
          "POST /v1/refunds HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: "
          "Bearer wrong\r\nContent-Type: application/json\r\nContent-Length: " +
              std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled);
  // Exactly one status line, the 401, shows the embedded GET was never answered.
  EXPECT_EQ(Count(answer, "HTTP/1.1 "), 1u) << answer;
  EXPECT_NE(answer.find("HTTP/1.1 401"), std::string::npos) << answer;
}

// IsPlainNumber takes decimal digits with no sign, space or leading zero, from 1 up to 2147483647;
// zero and an 11-digit value fail. SplitList trims each comma-separated item and drops empty ones,
// keeping their order.
TEST(RequestGuard, PlainNumbersAndLists) {
  for (const char* good : {"1", "1004", "2147483647"}) EXPECT_TRUE(IsPlainNumber(good)) << good;
  for (const char* bad : {"", "0", "01", "+1", "-1", " 1", "1a", "12345678901"})
    EXPECT_FALSE(IsPlainNumber(bad)) << bad;
  EXPECT_EQ(SplitList(" till-1, ,till-1.shop.lan ,"),
            (std::vector<std::string>{"till-1", "till-1.shop.lan"}));
}

}  // namespace
