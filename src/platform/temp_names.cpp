// The naming of a target's temporaries, the same on every system; the
// removal of stale ones lives with each system's file calls.
#include <cctype>

#include "platform/paths.h"
#include "platform/stale_temporaries.h"

namespace lgx {

namespace {
constexpr size_t kTailLength = 6;  // the random letters or digits in place of XXXXXX
}  // namespace

std::string TempNameTemplate(const std::string& target) {
    // A hidden name, so that a folder watcher never takes the half-written file.
    return ExtractFilePath(target) + "." + ExtractFileName(target) + "." + std::string(kTailLength, 'X');
}

bool IsTempNameOf(const std::string& fileName, const std::string& target) {
    const std::string name = ExtractFileName(target);
    const std::string head = "." + name + ".";
    if (name.empty() || fileName.size() != head.size() + kTailLength || fileName.compare(0, head.size(), head) != 0)
        return false;
    for (size_t i = head.size(); i < fileName.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(fileName[i]))) return false;
    return true;
}

}  // namespace lgx
