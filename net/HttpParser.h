#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/HttpMessage.h"

namespace net {

enum class THttpParseState {
  NeedMore,         // feed more bytes
  HeadComplete,     // the head is read; ReadBody() goes on with the body
  RequestComplete,  // the whole request is read; Reset() before the next
  Error,            // the request is refused: ErrorStatus() and ErrorProblem() say why
};

// Reads one request at a time from bytes split anywhere, apart from any transport. It stops
// taking bytes at the end of the head and at the end of the request, so that what follows (the
// body, the next pipelined request) stays with the caller until asked for. It holds at most one
// line of the head (bounded by the limits), the head's headers (bounded by MaxHeaderBytes) and
// the body (bounded by MaxBodyBytes).
//
// Lines end in CRLF only: a bare LF or a CR inside a line is refused, so that no two readers of
// the same bytes can disagree on where a line ends.
class THttpParser {
 public:
  explicit THttpParser(const THttpLimits& limits) : limits_(limits) {}

  // Takes bytes from the front of `data` and returns how many it took: all of them while more
  // are needed, fewer when the head or the request ends within them, none once in error.
  std::size_t Feed(std::string_view data);
  // After HeadComplete: the body follows (RequestComplete at once when there is none).
  void ReadBody();
  // Forgets the request, for the next on the same connection.
  void Reset();

  THttpParseState State() const { return state_; }
  // A byte of the current request was taken.
  bool Started() const { return started_; }
  int ErrorStatus() const { return errorStatus_; }
  const std::string& ErrorProblem() const { return errorProblem_; }

  // The request so far: the head from HeadComplete on, the body at RequestComplete.
  const THttpRequest& Request() const { return request_; }
  THttpRequest& Request() { return request_; }

  // From HeadComplete on: the connection stays open after the answer (HTTP/1.1 unless
  // "Connection: close", HTTP/1.0 only with "Connection: keep-alive").
  bool KeepAlive() const { return keepAlive_; }
  // The client waits for "100 Continue" before sending its body.
  bool ExpectsContinue() const { return expectContinue_ && HasBody(); }
  bool HasBody() const { return chunked_ || contentLength_ > 0; }

 private:
  enum class TPhase {
    RequestLine,
    Headers,
    Head,
    LengthBody,
    ChunkSize,
    ChunkData,
    ChunkDataEnd,
    Trailers,
    Done,
    Failed
  };

  std::size_t Step(std::string_view data);
  // Gathers a line of at most `limit` bytes (CRLF included): true when `line_` holds a whole
  // one, CRLF removed. `consumed` gets the bytes taken.
  bool TakeLine(std::string_view data, std::size_t limit, int overStatus, std::size_t& consumed);
  std::size_t StepRequestLine(std::string_view data);
  std::size_t StepHeaderLine(std::string_view data, bool trailer);
  std::size_t StepBody(std::string_view data);
  std::size_t StepChunkSize(std::string_view data);
  std::size_t StepChunkDataEnd(std::string_view data);

  bool ParseRequestLine(std::string_view line);
  bool ParseVersion(std::string_view version);
  bool ParseHeaderLine(std::string_view line, bool keep);
  bool ParseChunkSize(std::string_view line);
  void FinishHead();
  bool ReadFraming();
  void Fail(int status, std::string problem);

  THttpLimits limits_;
  THttpParseState state_ = THttpParseState::NeedMore;
  TPhase phase_ = TPhase::RequestLine;
  THttpRequest request_;
  std::string line_;
  bool started_ = false;
  std::size_t sectionBytes_ = 0;  // of the header section (or of the trailers)
  std::size_t sectionCount_ = 0;
  bool chunked_ = false;
  uint64_t contentLength_ = 0;
  uint64_t left_ = 0;  // of the body with a length, or of the current chunk
  std::size_t chunkEndSeen_ = 0;
  bool keepAlive_ = false;
  bool expectContinue_ = false;
  int errorStatus_ = 0;
  std::string errorProblem_;
};

}  // namespace net
