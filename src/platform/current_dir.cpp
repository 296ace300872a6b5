#include "platform/current_dir.h"

#include <filesystem>
#include <system_error>

namespace lgx {

std::string CurrentDir() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string() : p.string();
}

}  // namespace lgx
