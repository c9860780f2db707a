#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "net/ByteStream.h"
#include "net/ConnectionTable.h"
#include "net/HttpMessage.h"
#include "net/HttpParser.h"

namespace net {

// Serves one connection from its first byte to its close, on the thread the server gave it:
// moves bytes between the stream and the parser within the limits' deadlines, calls the
// service's handlers and writes the answers in the order of the requests.
class THttpConnection {
 public:
  THttpConnection(std::unique_ptr<TByteStream> stream, THttpPeer peer, const THttpLimits& limits,
                  const THttpHandlers& handlers, TConnectionTable& table, TConnectionSlot& slot);
  void Run();

 private:
  enum class TOutcome { Reached, Refused, TimedOut, Gone };

  // One request and its answer; false when the connection ends after it.
  bool ServeOne();
  bool AwaitFirstByte();
  TOutcome ReadUntil(THttpParseState wanted);
  bool Fill(TTime deadline);
  bool Answered(TOutcome outcome);
  bool Screened();
  bool HandleRequest();
  bool Fail(int status, std::string problem);
  bool Answer(THttpResponse& response, bool close);
  void Linger();

  std::unique_ptr<TByteStream> stream_;
  THttpPeer peer_;
  const THttpLimits& limits_;
  const THttpHandlers& handlers_;
  TConnectionTable& table_;
  TConnectionSlot& slot_;
  THttpParser parser_;
  // Bytes read and not yet taken by the parser: the rest of a request, or the next ones.
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  platform::IoStatus lastRead_ = platform::IoStatus::Ok;
  TTime started_;
  TTime readDeadline_;
};

}  // namespace net
