// The build without TLS (Windows): no certificate can be loaded, so no stream is ever made.
#include "net/Tls.h"

namespace net {

class TTlsContext {};

std::shared_ptr<TTlsContext> LoadTlsContext(const std::string&, const std::string&,
                                            std::string& error) {
  error = "this build has no TLS";
  return nullptr;
}

std::unique_ptr<TByteStream> MakeTlsStream(TTlsContext&, platform::Socket) {
  return nullptr;
}

}  // namespace net
