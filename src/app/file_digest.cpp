/*
 * Hashes a file in pieces of 64 KiB, so memory use does not grow with the file, and gives the
 * digest as hex text, or an empty string when opening or reading fails.
 */
#include "app/file_digest.h"

#include <sodium.h>

#include <fstream>
#include <vector>

#include "platform/fs_path.h"

namespace lgx {

std::string FileSha256Hex(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    if (!in) return {};
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::vector<char> buf(1 << 16);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        const std::streamsize n = in.gcount();
        if (n > 0) crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(buf.data()),
                                             static_cast<unsigned long long>(n));
    }
    // End of file ends the loop too; bad() singles out a read error, whose digest would cover part
    // of the file.
    if (in.bad()) return {};
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        // High four bits first: 0xA7 gives "a7".
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

}  // namespace lgx
