#include "infra/db/fb_client.h"

#include <ibase.h>

#include <vector>

namespace lgx::fb {

Firebird::IMaster* Master() {
    static Firebird::IMaster* master = Firebird::fb_get_master_interface();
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
    int sqlCode = vec ? isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(vec)) : 0;

    // The server's text, one line per status entry; lines joined with CR LF.
    std::string text;
    if (vec) {
        const ISC_STATUS* p = reinterpret_cast<const ISC_STATUS*>(vec);
        char buf[1024];
        while (true) {
            int n = fb_interpret(buf, sizeof buf, &p);
            if (n <= 0) break;
            if (!text.empty()) text += "\r\n";
            text.append(buf, n);
        }
    }
    if (text.empty()) text = "Firebird error " + std::to_string(number);
    return EDbError(text, number, sqlCode);
}

void Status::Raise() {
    EDbError e = MakeError(st_);
    w_.init();
    throw e;
}

}  // namespace lgx::fb
