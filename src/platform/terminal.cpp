/*
 * Checks standard error for a terminal and writes bytes to it, with macros hiding the differing
 * Windows and POSIX names.
 */
#include "platform/terminal.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#define LGX_ISATTY _isatty
#define LGX_FILENO _fileno
#else
#include <unistd.h>
#define LGX_ISATTY isatty
#define LGX_FILENO fileno
#endif

namespace lgx {

bool StdErrIsTerminal() { return LGX_ISATTY(LGX_FILENO(stderr)) != 0; }

void StdErrWrite(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace lgx
