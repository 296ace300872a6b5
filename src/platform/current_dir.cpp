/*
 * Asks the system for the working folder, turning a failure into an empty string.
 */
#include "platform/current_dir.h"

#include <filesystem>
#include <system_error>

#include "platform/fs_path.h"

namespace lgx {

std::string CurrentDir() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string() : Utf8Path(p);
}

}  // namespace lgx
