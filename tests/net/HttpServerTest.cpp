// The server over real sockets on the loopback: keep-alive, pipelining, half-close, the limits,
// room for new connections, Stop. Time limits are set short where a test waits for them to pass,
// and every wait for the server is generous, so that a loaded machine slows the tests down
// without failing them.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/HttpServer.h"
#include "common/HttpTestClient.h"

namespace {

using net::THttpLimits;
using net::THttpRequest;
using net::THttpResponse;
using net::THttpServer;
using TAnswer = THttpTestClient::TAnswer;

// One generous limit for every wait, the same one the test client uses.
constexpr int64_t kPatienceMs = THttpTestClient::kPatienceMs;

// A one-way signal between threads, waited for with a generous limit.
class TSignal {
 public:
  // Once set, the signal stays set, so a Wait that starts after Set returns at once.
  void Set() {
    std::lock_guard lock(mutex_);
    set_ = true;
    changed_.notify_all();
  }
  bool Wait(int64_t ms = kPatienceMs) {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wakeups and a Set made before the wait; the result is false
    // only if the limit passes while the signal is still unset.
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return set_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

class HttpServerTest : public ::testing::Test {
 protected:
  // Limits that no test reaches unless it means to.
  static THttpLimits Roomy() {
    // A minute each for reading, idling and writing is far past any test's run, so only a test
    // that shortens one of them ever hits it.
    THttpLimits limits;
    limits.ReadMs = 60000;
    limits.IdleMs = 60000;
    limits.WriteMs = 60000;
    return limits;
  }

  HttpServerTest() {
    // Answers "<method> <target> <body>"; /block waits for the test to open the gate.
    handlers_.Handle = [this](const THttpRequest& request, THttpResponse& response) {
      {
        // Handle runs on the server's threads, so what it records is guarded by mutex_ and read
        // back through Handled, or under the lock for noDelay_.
        std::lock_guard lock(mutex_);
        handled_.push_back(request.Target);
        noDelay_ = request.Peer.NoDelay;
      }
      if (request.Path == "/block") {
        // blocked_ tells the test that the handler is running; the gate then holds it until the
        // test sets gate_ or the patience limit passes.
        blocked_.Set();
        gate_.Wait();
      }
      response.Set("Content-Type", "text/plain");
      response.Body = request.Method + " " + request.Target + " " + request.Body;
    };
    // Every refusal's body passes through here, which lets tests check that the server called it
    // with the status it chose.
    handlers_.Failure = [](THttpResponse& response) {
      response.Body = "failure " + std::to_string(response.Status);
    };
    // Answered gets each written answer, refusals included, so its count can exceed that of
    // Handled.
    handlers_.Answered = [this](const THttpRequest&, const THttpResponse& response, double) {
      std::lock_guard lock(mutex_);
      answered_.push_back(response.Status);
    };
  }

  void Start(const THttpLimits& limits = Roomy()) {
    server_ = std::make_unique<THttpServer>(limits, handlers_);
    std::string error;
    // Port 0 lets the system pick a free port, which clients read back through Port.
    ASSERT_TRUE(server_->Listen("127.0.0.1", 0, error)) << error;
    ASSERT_GT(server_->Port(), 0);
    // Serve runs until Stop, on its own thread so that the test can act as the client.
    serving_ = std::thread([this] { server_->Serve(); });
  }

  void TearDown() override {
    // The gate opens first so that a handler still parked in /block returns; otherwise Stop, which
    // lets running handlers finish, would be held until that wait's limit ran out.
    gate_.Set();
    if (server_) server_->Stop();
    if (serving_.joinable()) serving_.join();
  }

  // Connecting throws std::runtime_error once the server no longer accepts.
  THttpTestClient Client() { return THttpTestClient(server_->Port()); }

  // Sends a request and reads its answer.
  static std::optional<TAnswer> Ask(THttpTestClient& client, const std::string& request) {
    // A failed send yields no answer rather than a read on a dead connection.
    if (!client.Send(request)) return std::nullopt;
    return client.Read();
  }

  std::vector<std::string> Handled() {
    // A copy is taken under the lock, since handler threads may still be appending.
    std::lock_guard lock(mutex_);
    return handled_;
  }
  std::vector<int> AnsweredStatuses() {
    std::lock_guard lock(mutex_);
    return answered_;
  }

  net::THttpHandlers handlers_;
  std::unique_ptr<THttpServer> server_;
  std::thread serving_;
  TSignal blocked_;
  TSignal gate_;
  std::mutex mutex_;
  std::vector<std::string> handled_;
  std::vector<int> answered_;
  bool noDelay_ = false;
};

TEST_F(HttpServerTest, ServesRequestsOnAKeptAliveConnection) {
  Start();
  THttpTestClient client = Client();
  auto first = Ask(client, "GET /a?x=1 HTTP/1.1\r\nHost: till\r\n\r\n");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Head.substr(0, 17), "HTTP/1.1 200 OK\r\n");
  // The trailing space is the empty body after the method and target.
  EXPECT_EQ(first->Body, "GET /a?x=1 ");
  EXPECT_TRUE(first->Has("content-type", "text/plain"));
  // A kept-alive HTTP/1.1 answer carries no Connection header at all.
  EXPECT_EQ(first->Headers.count("connection"), 0u);
  auto second = Ask(client, "POST /b HTTP/1.1\r\nContent-Length: 4\r\n\r\nbody");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Body, "POST /b body");
  // POST /b body is 12 bytes, and the length given is the body's own.
  EXPECT_TRUE(second->Has("content-length", "12"));
  // Answered runs after the answer was written: the second's may still be on its way.
  EXPECT_EQ(AnsweredStatuses().at(0), 200);
  std::lock_guard lock(mutex_);
  EXPECT_TRUE(noDelay_) << "TCP_NODELAY as read back from the accepted socket";
}

TEST_F(HttpServerTest, ClosesAfterTheAnswerWhenTheClientAsks) {
  Start();
  struct TCase {
    std::string Request;
    const char* Connection;  // the answer's Connection header, "" for none
    bool Closes;
  };
  // HTTP/1.0 closes unless it asks for keep-alive, and in that case the answer says keep-alive
  // back.
  const std::vector<TCase> cases = {
      {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", "close", true},
      {"GET / HTTP/1.0\r\n\r\n", "close", true},
      {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", "keep-alive", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Request);
    THttpTestClient client = Client();
    auto answer = Ask(client, c.Request);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Status, 200);
    EXPECT_TRUE(answer->Has("connection", c.Connection));
    if (c.Closes) {
      EXPECT_TRUE(client.Closed());
    } else {
      EXPECT_TRUE(Ask(client, c.Request));
    }
  }
}

TEST_F(HttpServerTest, AnswersPipelinedRequestsInOrder) {
  Start();
  THttpTestClient client = Client();
  // All four requests go out in one write; the server must split them, chunked and
  // length-delimited bodies included, and answer each in order before the close the fourth asks
  // for.
  ASSERT_TRUE(
      client.Send("GET /1 HTTP/1.1\r\n\r\n"
                  "POST /2 HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"
                  "POST /3 HTTP/1.1\r\nContent-Length: 2\r\n\r\nxy"
                  "GET /4 HTTP/1.1\r\nConnection: close\r\n\r\n"));
  for (const char* expected : {"GET /1 ", "POST /2 abc", "POST /3 xy", "GET /4 "}) {
    auto answer = client.Read();
    ASSERT_TRUE(answer) << expected;
    EXPECT_EQ(answer->Body, expected);
  }
  EXPECT_TRUE(client.Closed());
}

TEST_F(HttpServerTest, AnswersAClientThatShutItsWritingSide) {
  Start();
  THttpTestClient client = Client();
  ASSERT_TRUE(client.Send("GET /1 HTTP/1.1\r\n\r\nPOST /2 HTTP/1.1\r\nContent-Length: 1\r\n\r\nz"));
  // Closing the writing side after two requests still gets both answered before the server closes.
  client.ShutdownWrite();
  auto first = client.Read();
  auto second = client.Read();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Body, "GET /1 ");
  EXPECT_EQ(second->Body, "POST /2 z");
  EXPECT_TRUE(client.Closed());
}

TEST_F(HttpServerTest, AnEndOfInputInsideARequestEndsTheConnectionQuietly) {
  Start();
  for (const char* partial : {"GET / HT", "GET / HTTP/1.1\r\nHost: x\r\n",
                              "POST / HTTP/1.1\r\nContent-Length: 9\r\n\r\nab"}) {
    SCOPED_TRACE(partial);
    THttpTestClient client = Client();
    ASSERT_TRUE(client.Send(partial));
    client.ShutdownWrite();
    EXPECT_TRUE(client.Closed());
  }
  // A request cut off by end of input is neither handled nor answered.
  EXPECT_TRUE(Handled().empty());
  EXPECT_TRUE(AnsweredStatuses().empty());
}

// Each refusal comes at once, though the read limit is a minute: nothing waits for a body that
// the head already refused.
TEST_F(HttpServerTest, RefusesBadRequestsAtOnceAndCloses) {
  THttpLimits limits = Roomy();
  limits.MaxRequestLine = 100;
  limits.MaxHeaderBytes = 200;
  limits.MaxBodyBytes = 50;
  Start(limits);
  const std::string big(150, 'a');
  // The chunked case sends 0x20, that is 32, bytes and then announces a second chunk of 32, whose
  // sum of 64 passes the limit of 50. The 431 case has no blank line, so its refusal comes from
  // the two 150-byte headers passing 200 on their own.
  const std::vector<std::pair<std::string, int>> cases = {
      {"POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length: +5\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length: 51\r\n\r\n", 413},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n20\r\n" + std::string(32, 'x') +
           "\r\n20\r\n",
       413},
      {"GET /" + big + " HTTP/1.1\r\n\r\n", 414},
      {"GET / HTTP/1.1\r\nA: " + big + "\r\nB: " + big + "\r\n", 431},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
      {"GET / HTTP/2.0\r\n\r\n", 505},
      {"GET / HTTP/1.1\r\nBad Name: x\r\n\r\n", 400},
  };
  for (const auto& [request, status] : cases) {
    SCOPED_TRACE(request);
    THttpTestClient client = Client();
    auto answer = Ask(client, request);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Status, status);
    EXPECT_EQ(answer->Body, "failure " + std::to_string(status));
    EXPECT_TRUE(answer->Has("connection", "close"));
    EXPECT_TRUE(client.Closed());
  }
  EXPECT_TRUE(Handled().empty());
  // Refusals skip Handle but still reach Answered, once for each case.
  EXPECT_EQ(AnsweredStatuses().size(), cases.size());
}

// A refused head is answered before its body is read, and the body, whatever it holds, is never
// read as requests of its own. The close lingers so the answer survives the unread body.
TEST_F(HttpServerTest, AScreenRefusalIsAnsweredBeforeTheBody) {
  THttpLimits limits = Roomy();
  limits.MaxBodyBytes = 1024 * 1024;
  handlers_.Screen = [](const THttpRequest& head, THttpResponse& refusal) {
    if (head.Path != "/refused") return false;
    refusal.Status = 403;
    refusal.Body = "no";
    return true;
  };
  Start(limits);
  std::string smuggled;
  while (smuggled.size() < 100000) smuggled += "GET /smuggled HTTP/1.1\r\n\r\n";
  THttpTestClient client = Client();
  auto answer =
      Ask(client, "POST /refused HTTP/1.1\r\nContent-Length: " + std::to_string(smuggled.size()) +
                      "\r\n\r\n" + smuggled);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Status, 403);
  EXPECT_EQ(answer->Body, "no");
  EXPECT_TRUE(answer->Has("connection", "close"));
  // An orderly end, not a reset: a reset may overtake the answer and destroy it unread.
  EXPECT_EQ(client.End(), platform::IoStatus::Closed);
  EXPECT_TRUE(Handled().empty());
}

TEST_F(HttpServerTest, SendsContinueOnlyForAHeadTheScreenLets) {
  // The refusal status is set on every call but only takes effect for /refused, where Screen
  // returns true.
  handlers_.Screen = [](const THttpRequest& head, THttpResponse& refusal) {
    refusal.Status = 403;
    return head.Path == "/refused";
  };
  Start();
  THttpTestClient client = Client();
  auto interim =
      Ask(client, "PUT /x HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n");
  ASSERT_TRUE(interim);
  // The interim head arrives before the body is sent; the body goes out only after it.
  EXPECT_EQ(interim->Head, "HTTP/1.1 100 Continue\r\n");
  auto answer = Ask(client, "abc");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Body, "PUT /x abc");

  auto refusal =
      Ask(client, "PUT /refused HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n");
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->Status, 403);
  // The refused head gets 403 with no 100 Continue before it, and the connection closes.
  EXPECT_TRUE(client.Closed());
}

TEST_F(HttpServerTest, ClosesAnIdleConnectionQuietly) {
  THttpLimits limits = Roomy();
  limits.IdleMs = 200;
  Start(limits);
  THttpTestClient silent = Client();
  // A connection that never sends anything is closed once the 200 ms idle limit passes, and an
  // answered connection is closed the same way after going quiet.
  EXPECT_TRUE(silent.Closed());
  THttpTestClient served = Client();
  EXPECT_TRUE(Ask(served, "GET / HTTP/1.1\r\n\r\n"));
  EXPECT_TRUE(served.Closed());
}

// A byte every 50 ms keeps the connection busy forever unless the whole request is bounded.
TEST_F(HttpServerTest, DropsAClientTricklingARequestAtTheReadLimit) {
  THttpLimits limits = Roomy();
  limits.ReadMs = 300;
  Start(limits);
  THttpTestClient client = Client();
  ASSERT_TRUE(client.Send("GET / HTTP/1.1\r\nX-Slow: "));
  std::optional<TAnswer> answer;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  // Each 50 ms without an answer sends one more byte, so the line never goes quiet; once a send
  // fails, the server has given up, and the remaining answer is read.
  while (!answer && std::chrono::steady_clock::now() < end) {
    answer = client.Read(50);
    if (!answer && !client.Send("a")) answer = client.Read();
  }
  ASSERT_TRUE(answer);
  // 408 comes from ReadMs bounding the whole request, not the gap between bytes.
  EXPECT_EQ(answer->Status, 408);
  EXPECT_TRUE(answer->Has("connection", "close"));
}

// A client that never reads its answer cannot hold the connection's thread past the write limit.
TEST_F(HttpServerTest, DropsAClientThatDoesNotRead) {
  THttpLimits limits = Roomy();
  limits.WriteMs = 300;
  TSignal answered;
  handlers_.Handle = [](const THttpRequest&, THttpResponse& response) {
    // 16 MiB that the client never reads fills the socket buffers; Answered still arriving shows
    // that the write gave up at WriteMs and released the thread.
    response.Body.assign(16 * 1024 * 1024, 'x');
  };
  handlers_.Answered = [&answered](const THttpRequest&, const THttpResponse&, double) {
    answered.Set();
  };
  Start(limits);
  THttpTestClient client = Client();
  ASSERT_TRUE(client.Send("GET / HTTP/1.1\r\n\r\n"));
  EXPECT_TRUE(answered.Wait());
}

TEST_F(HttpServerTest, MakesRoomByClosingTheOldestIdleOrSlowConnection) {
  THttpLimits limits = Roomy();
  limits.MaxConnections = 2;
  Start(limits);
  // With room for two, idle has finished a request and is waiting, while slow has sent part of a
  // head; the third connection forces one of them out.
  THttpTestClient idle = Client();
  ASSERT_TRUE(Ask(idle, "GET /idle HTTP/1.1\r\n\r\n"));
  THttpTestClient slow = Client();
  ASSERT_TRUE(slow.Send("GET /slow HT"));
  // The server has seen the slow one's bytes once a third request is answered after it.
  THttpTestClient third = Client();
  auto answer = Ask(third, "GET /third HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Body, "GET /third ");
  EXPECT_TRUE(idle.Closed()) << "the oldest goes first";

  // The fourth then pushes out slow, the oldest left, while the third is kept.
  THttpTestClient fourth = Client();
  ASSERT_TRUE(Ask(fourth, "GET /fourth HTTP/1.1\r\n\r\n"));
  EXPECT_TRUE(slow.Closed());
  EXPECT_TRUE(Ask(third, "GET /again HTTP/1.1\r\n\r\n")) << "the third was not the oldest";
}

TEST_F(HttpServerTest, RefusesANewConnectionWhenEveryOneIsBeingHandled) {
  THttpLimits limits = Roomy();
  limits.MaxConnections = 1;
  Start(limits);
  THttpTestClient busy = Client();
  // The only slot is held by a connection whose handler is parked in /block, so a newcomer cannot
  // make room by closing it and is closed itself; the parked request is still answered once the
  // gate opens.
  ASSERT_TRUE(busy.Send("GET /block HTTP/1.1\r\n\r\n"));
  ASSERT_TRUE(blocked_.Wait());
  THttpTestClient refused = Client();
  refused.Send("GET / HTTP/1.1\r\n\r\n");
  EXPECT_TRUE(refused.Closed());
  gate_.Set();
  auto answer = busy.Read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Body, "GET /block ");
}

TEST_F(HttpServerTest, StopClosesWaitingConnectionsAndFinishesRunningHandlers) {
  Start();
  THttpTestClient idle = Client();
  ASSERT_TRUE(Ask(idle, "GET / HTTP/1.1\r\n\r\n"));
  THttpTestClient trickling = Client();
  ASSERT_TRUE(trickling.Send("GET / HTTP/1.1\r\nX-Slow: a"));
  THttpTestClient busy = Client();
  ASSERT_TRUE(busy.Send("GET /block HTTP/1.1\r\n\r\n"));
  ASSERT_TRUE(blocked_.Wait());

  // Stop closes the connection waiting between requests and the one mid-request at once, while the
  // running handler finishes and its answer carries Connection: close.
  server_->Stop();
  EXPECT_TRUE(idle.Closed());
  EXPECT_TRUE(trickling.Closed());
  gate_.Set();
  auto answer = busy.Read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Status, 200);
  EXPECT_TRUE(answer->Has("connection", "close"));
  EXPECT_TRUE(busy.Closed());
  serving_.join();  // Serve returned
  EXPECT_THROW(Client(), std::runtime_error) << "no longer accepting";
}

TEST_F(HttpServerTest, StopBeforeServeMakesServeReturnAtOnce) {
  THttpServer server(Roomy(), handlers_);
  std::string error;
  ASSERT_TRUE(server.Listen("127.0.0.1", 0, error)) << error;
  // Stop is called twice, and before Serve; the test passes if Serve then returns rather than
  // blocking.
  server.Stop();
  server.Stop();
  server.Serve();
}

TEST_F(HttpServerTest, ASecondServerOnATakenPortFails) {
  Start();
  THttpServer second(Roomy(), handlers_);
  std::string error;
  // Binding a port the first server already holds fails with error text, and the first server
  // keeps serving.
  EXPECT_FALSE(second.Listen("127.0.0.1", server_->Port(), error));
  EXPECT_FALSE(error.empty());
  THttpTestClient client = Client();
  EXPECT_TRUE(Ask(client, "GET / HTTP/1.1\r\n\r\n")) << "the first still serves";
}

}  // namespace
