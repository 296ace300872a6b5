// The Firebird client library's entry points the database layer calls.
//
// Linux: the client the program is linked with. Windows: fbclient.dll, the
// client the host product installs, loaded on first use (the executable's
// folder first, then the system's search path).
#pragma once

#include <firebird/Interface.h>
#include <ibase.h>

namespace lgx {

struct FirebirdClientEntries {
    decltype(&Firebird::fb_get_master_interface) getMasterInterface = nullptr;
    decltype(&isc_sqlcode) sqlCode = nullptr;
    decltype(&fb_interpret) interpret = nullptr;
};

// Throws std::runtime_error naming the library when it cannot be loaded.
const FirebirdClientEntries& FirebirdClient();

}  // namespace lgx
