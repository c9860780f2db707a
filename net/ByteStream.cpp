/*
 * The plain TCP side of the byte stream: each wait is given the time left until its deadline.
 */
#include "net/ByteStream.h"

namespace net {

int64_t MsUntil(TTime deadline) {
  const auto left = deadline - TClock::now();
  if (left <= TClock::duration::zero()) return 0;
  // Rounded up, so 0.2 ms left becomes 1 ms instead of 0.
  return std::chrono::ceil<std::chrono::milliseconds>(left).count();
}

platform::IoResult TSocketStream::Read(char* buffer, std::size_t size, TTime deadline,
                                       const platform::Waker* waker) {
  return platform::ReadSome(socket_, buffer, size, MsUntil(deadline), waker);
}

bool TSocketStream::Write(std::string_view data, TTime deadline) {
  // Partial writes loop, each call getting only the time still left, so the whole write shares one
  // deadline.
  while (!data.empty()) {
    const platform::IoResult r =
        platform::WriteSome(socket_, data.data(), data.size(), MsUntil(deadline));
    if (r.Status != platform::IoStatus::Ok) return false;
    data.remove_prefix(r.Bytes);
  }
  return true;
}

void TSocketStream::ShutdownWrite() {
  platform::ShutdownWrite(socket_);
}

}  // namespace net
