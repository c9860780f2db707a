#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// SHA-256 of a byte string, for the service's token comparison and the fingerprint of a request's
// body: the same digest on every system without a crypto library (the Windows build has none).
std::array<uint8_t, 32> Sha256(std::string_view bytes);

// The digest as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);

// Whether the two digests are equal, in a time that does not depend on where they differ.
bool SameDigest(const std::array<uint8_t, 32>& a, const std::array<uint8_t, 32>& b);
