/*
 * Hands out one table, built on first call, of linked client functions.
 */
#include "platform/firebird_client.h"

namespace lgx {

const FirebirdClientEntries& FirebirdClient() {
    static const FirebirdClientEntries entries{&Firebird::fb_get_master_interface, &isc_sqlcode, &fb_interpret};
    return entries;
}

}  // namespace lgx
