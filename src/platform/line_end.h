// The line end of the system's text files (the log files use it).
#pragma once

namespace lgx {

#if defined(_WIN32)
inline constexpr const char* kLineEnd = "\r\n";
#else
inline constexpr const char* kLineEnd = "\n";
#endif

}  // namespace lgx
