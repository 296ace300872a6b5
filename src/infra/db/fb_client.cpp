#include "infra/db/fb_client.h"

#include <ibase.h>

#include <stdexcept>
#include <vector>

#include "platform/file_name_locale.h"
#include "platform/firebird_client.h"

namespace lgx::fb {

Firebird::IMaster* Master() {
    // The client converts database paths through the process locale: it must
    // be UTF-8 before the library starts, or a Cyrillic path cannot be opened.
    static Firebird::IMaster* master = [] {
        UseUtf8FileNames();
        try {
            return FirebirdClient().getMasterInterface();
        } catch (const std::runtime_error& e) {
            throw EDbError(e.what(), 0, 0);
        }
    }();
    return master;
}

Firebird::IUtil* Util() {
    static Firebird::IUtil* util = Master()->getUtilInterface();
    return util;
}

EDbError MakeError(const Firebird::IStatus* status) {
    const intptr_t* vec = status->getErrors();
    int64_t number = 0;
    if (vec && vec[0] == isc_arg_gds) number = vec[1];
    int sqlCode = vec ? FirebirdClient().sqlCode(reinterpret_cast<const ISC_STATUS*>(vec)) : 0;

    // The server's text, one line per status entry; lines joined with CR LF.
    std::string text;
    if (vec) {
        const ISC_STATUS* p = reinterpret_cast<const ISC_STATUS*>(vec);
        char buf[1024];
        while (true) {
            int n = FirebirdClient().interpret(buf, sizeof buf, &p);
            if (n <= 0) break;
            if (!text.empty()) text += "\r\n";
            text.append(buf, n);
        }
    }
    if (text.empty()) text = "Firebird error " + std::to_string(number);
    return EDbError(text, number, sqlCode);
}

}  // namespace lgx::fb
