/*
 * Settles which public key applies and checks a detached signature with it through libsodium. The
 * key text comes from the settings or the built-in default, is parsed into bytes, and then goes to
 * the verification.
 */
#include "app/update_signature.h"

#include <sodium.h>

#include "infra/ini_reader.h"
#include "infra/settings_keys.h"

namespace lgx {

std::optional<TUpdatePublicKey> ParseUpdatePublicKey(std::string_view hex) {
    while (!hex.empty() && (hex.front() == ' ' || hex.front() == '\t')) hex.remove_prefix(1);
    while (!hex.empty() && (hex.back() == ' ' || hex.back() == '\t')) hex.remove_suffix(1);
    TUpdatePublicKey key{};
    // Guarantees that both digit reads in the loop stay within the text.
    if (hex.size() != key.size() * 2) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < key.size(); ++i) {
        int hi = digit(hex[2 * i]), lo = digit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // "a7" gives 10 * 16 + 7 = 167.
        key[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return key;
}

std::string UpdatePublicKeyText(const std::string& settingsFile) {
    std::string text = TIniReader::ReadString(settingsFile, ini::UpdatePublicKey.Section, ini::UpdatePublicKey.Key, "");
    // Only an empty setting falls back to the default; a malformed one is returned as it is and
    // fails in parsing.
    return text.empty() ? std::string(kDefaultUpdatePublicKey) : text;
}

bool VerifyUpdateSignature(std::string_view data, std::string_view signature, const TUpdatePublicKey& key) {
    // libsodium takes no signature length and reads 64 bytes, so a shorter one must stop here.
    if (signature.size() != crypto_sign_BYTES) return false;
    // Repeated initialisation returns 1, hence only negative results count as failure.
    if (sodium_init() < 0) return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                       key.data()) == 0;
}

}  // namespace lgx
