// The SHA-256 digest of a file's bytes, through libsodium (already linked
// for the signature check of the self-update).
#pragma once

#include <string>

namespace lgx {

// Lower-case hex of the digest; empty when the file cannot be read.
std::string FileSha256Hex(const std::string& path);

}  // namespace lgx
