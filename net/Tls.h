#pragma once

#include <memory>
#include <string>

#include "net/ByteStream.h"
#include "platform/Sockets.h"

namespace net {

// A server's certificate and key, ready for its connections (OpenSSL; Linux only).
class TTlsContext;

// Loads a PEM certificate (chain) and its private key; nullptr with the reason when they cannot
// be used, and always on a build without TLS.
std::shared_ptr<TTlsContext> LoadTlsContext(const std::string& certPath, const std::string& keyPath,
                                            std::string& error);
// An encrypted stream over an accepted connection; its Start() is the handshake.
std::unique_ptr<TByteStream> MakeTlsStream(TTlsContext& context, platform::Socket socket);

}  // namespace net
