#pragma once

// Cryptographic digests of bytes.

#include <string>
#include <string_view>

namespace cuvo::platform::Digest {

// The SHA-256 digest of `bytes` in lower-case hexadecimal (64 characters).
std::string sha256(std::string_view bytes);

} // namespace cuvo::platform::Digest
