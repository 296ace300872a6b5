#include "platform/file_name_locale.h"

#include <clocale>
#include <initializer_list>

namespace lgx {

void UseUtf8FileNames() {
#if !defined(_WIN32)
    // C.UTF-8 is always present with glibc; the others are fallbacks.
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, name)) return;
#endif
}

}  // namespace lgx
