// Checking a downloaded build before it replaces the running executable: the
// build must carry a detached Ed25519 signature over its bytes, made with the
// key whose public half the installation trusts.
//
// The trusted key is the release key compiled in below unless "ZrvDB.ini"
// names another in section "Update", key "PublicKey" (64 hex digits). The
// signature is the 64-byte EXE_FILE of the UPD_EXE row named after the
// executable with ".sig" appended (scripts/sign-build.sh makes both).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace lgx {

// The public half of the release signing key.
inline constexpr std::string_view kDefaultUpdatePublicKey =
    "46ee02bc9e3b49e316e2092a98f2c1831f37b01935c02223efbc7b6ff34a8ee7";

inline constexpr std::string_view kSignatureSuffix = ".sig";
inline constexpr size_t kUpdateSignatureBytes = 64;

using TUpdatePublicKey = std::array<unsigned char, 32>;

// 64 hex digits (either case, blanks around allowed) as a key; nullopt for
// anything else.
std::optional<TUpdatePublicKey> ParseUpdatePublicKey(std::string_view hex);

// The key text the installation trusts: the setting of the settings file when
// present and not empty, else the compiled-in key.
std::string UpdatePublicKeyText(const std::string& settingsFile);

// Whether signature is a valid Ed25519 signature of data under key.
bool VerifyUpdateSignature(std::string_view data, std::string_view signature, const TUpdatePublicKey& key);

}  // namespace lgx
