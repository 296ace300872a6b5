// FTP folder listings as a server sends them (MLSD and LIST lines of Unix
// and Windows servers), each entry matched against a mask as the upload's
// clean-up of old files does. Input: the mask, then the listing lines.
// Properties: an entry has a name, never "." or "..", and "*" matches it.
#include <cstdint>
#include <string>

#include "delivery/ftp_listing.h"
#include "fuzz_support.h"

namespace {

using namespace lgx;

// 15.03.2024 10:30 UTC: Unix lines without a year take it from here.
constexpr int64_t kNow = 1710498600;

void CheckEntry(const std::optional<TFtpListEntry>& e, std::string_view mask) {
    if (!e) return;
    if (e->Name.empty() || e->Name == "." || e->Name == "..") fuzz::Fail("an entry without a usable name: " + e->Name);
    if (!FtpNameMatchesMask(e->Name, "*")) fuzz::Fail("\"*\" does not match " + e->Name);
    if (!FtpNameMatchesMask(e->Name, e->Name) && e->Name.find_first_of("*?") == std::string::npos)
        fuzz::Fail("a name does not match itself: " + e->Name);
    FtpNameMatchesMask(e->Name, mask);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    const size_t firstBreak = text.find('\n');
    const std::string_view mask = text.substr(0, firstBreak);
    if (firstBreak == std::string_view::npos) return 0;
    size_t lines = 0;
    for (std::string_view line : fuzz::SplitParts(text.substr(firstBreak + 1), '\n')) {
        if (++lines > 200) break;
        CheckEntry(ParseMlsdLine(line), mask);
        CheckEntry(ParseListLine(line, kNow), mask);
        CheckEntry(ParseListLine(line, 0), mask);
        FtpNameMatchesMask(line, mask);
    }
    return 0;
}
