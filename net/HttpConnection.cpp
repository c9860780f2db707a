#include "net/HttpConnection.h"

#include <exception>
#include <utility>

#include "net/HttpAnswer.h"

namespace net {

namespace {

constexpr std::size_t kBufferSize = 16 * 1024;

TTime After(int64_t ms) {
  return TClock::now() + std::chrono::milliseconds(ms);
}

}  // namespace

THttpConnection::THttpConnection(std::unique_ptr<TByteStream> stream, THttpPeer peer,
                                 const THttpLimits& limits, const THttpHandlers& handlers,
                                 TConnectionTable& table, TConnectionSlot& slot)
    : stream_(std::move(stream)),
      peer_(std::move(peer)),
      limits_(limits),
      handlers_(handlers),
      table_(table),
      slot_(slot),
      parser_(limits),
      buffer_(kBufferSize) {}

void THttpConnection::Run() {
  // The handshake is the first thing a client sends: it is bounded as reading a request is.
  if (!table_.Enter(slot_, TConnectionPhase::Reading)) return;
  if (!stream_->Start(After(limits_.ReadMs), &slot_.Wake)) return;
  while (ServeOne()) {
  }
}

bool THttpConnection::ServeOne() {
  parser_.Reset();
  if (begin_ == end_ && !AwaitFirstByte()) return false;
  if (!table_.Enter(slot_, TConnectionPhase::Reading)) return false;
  started_ = TClock::now();
  readDeadline_ = started_ + std::chrono::milliseconds(limits_.ReadMs);
  if (!Answered(ReadUntil(THttpParseState::HeadComplete))) return false;
  parser_.Request().Peer = peer_;
  if (!Screened()) return false;
  if (parser_.ExpectsContinue() &&
      !stream_->Write("HTTP/1.1 100 Continue\r\n\r\n", After(limits_.WriteMs))) {
    return false;
  }
  parser_.ReadBody();
  if (!Answered(ReadUntil(THttpParseState::RequestComplete))) return false;
  return HandleRequest();
}

// A connection waits for a request quietly: the idle time running out, the client closing, Stop
// or room needed for another connection all end it without a word.
bool THttpConnection::AwaitFirstByte() {
  if (!table_.Enter(slot_, TConnectionPhase::Idle)) return false;
  begin_ = end_ = 0;
  return Fill(After(limits_.IdleMs));
}

THttpConnection::TOutcome THttpConnection::ReadUntil(THttpParseState wanted) {
  for (;;) {
    begin_ += parser_.Feed(std::string_view(buffer_.data() + begin_, end_ - begin_));
    const THttpParseState state = parser_.State();
    if (state == wanted) return TOutcome::Reached;
    if (state == THttpParseState::Error) return TOutcome::Refused;
    begin_ = end_ = 0;  // the parser took it all and needs more
    if (!Fill(readDeadline_)) {
      return lastRead_ == platform::IoStatus::Timeout ? TOutcome::TimedOut : TOutcome::Gone;
    }
  }
}

bool THttpConnection::Fill(TTime deadline) {
  const platform::IoResult r =
      stream_->Read(buffer_.data() + end_, buffer_.size() - end_, deadline, &slot_.Wake);
  lastRead_ = r.Status;
  if (r.Status != platform::IoStatus::Ok) return false;
  end_ += r.Bytes;
  return true;
}

// True when the part asked for was read; else answers what went wrong (or nothing, when the
// client went away or the connection was dropped) and returns false.
bool THttpConnection::Answered(TOutcome outcome) {
  switch (outcome) {
    case TOutcome::Reached:
      return true;
    case TOutcome::Refused:
      Fail(parser_.ErrorStatus(), parser_.ErrorProblem());
      return false;
    case TOutcome::TimedOut:
      Fail(408, "the request did not arrive in time");
      return false;
    default:
      return false;
  }
}

bool THttpConnection::Screened() {
  THttpResponse refusal;
  if (!handlers_.Screen || !handlers_.Screen(parser_.Request(), refusal)) return true;
  Answer(refusal, true);
  return false;
}

bool THttpConnection::HandleRequest() {
  if (!table_.Enter(slot_, TConnectionPhase::Handling)) return false;
  THttpResponse response;
  try {
    if (handlers_.Handle) handlers_.Handle(parser_.Request(), response);
  } catch (const std::exception& e) {
    table_.Enter(slot_, TConnectionPhase::Writing);
    return Fail(500, std::string("the handler failed: ") + e.what());
  } catch (...) {
    table_.Enter(slot_, TConnectionPhase::Writing);
    return Fail(500, "the handler failed");
  }
  table_.Enter(slot_, TConnectionPhase::Writing);
  const bool close = response.Close || !parser_.KeepAlive() || table_.Stopping();
  return Answer(response, close) && !close;
}

bool THttpConnection::Fail(int status, std::string problem) {
  THttpResponse response;
  response.Status = status;
  response.Problem = std::move(problem);
  if (handlers_.Failure) handlers_.Failure(response);
  Answer(response, true);
  return false;
}

bool THttpConnection::Answer(THttpResponse& response, bool close) {
  response.Close = close;
  const bool written = stream_->Write(
      SerializeAnswer(response, parser_.Request().MinorVersion, close), After(limits_.WriteMs));
  if (handlers_.Answered) {
    const std::chrono::duration<double, std::milli> ms = TClock::now() - started_;
    handlers_.Answered(parser_.Request(), response, ms.count());
  }
  if (written && close) Linger();
  return written;
}

// Closing a socket with input unread sends a reset, and a reset may reach the client before it
// read the answer, which it then loses. So the writing side ends first (the client reads the
// answer and its end) and what still comes is read and dropped, for a bounded time and amount.
void THttpConnection::Linger() {
  stream_->ShutdownWrite();
  const TTime deadline = After(limits_.LingerMs);
  std::size_t dropped = 0;
  while (dropped < limits_.LingerBytes) {
    const platform::IoResult r = stream_->Read(buffer_.data(), buffer_.size(), deadline, nullptr);
    if (r.Status != platform::IoStatus::Ok) break;
    dropped += r.Bytes;
  }
}

}  // namespace net
