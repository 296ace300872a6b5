#include "platform/firebird_client.h"

#include <windows.h>

#include <mutex>
#include <stdexcept>
#include <string>

#include "platform/win/wide_text.h"

namespace lgx {

namespace {

constexpr const char* kClientFile = "fbclient.dll";

template <class Fn>
void Resolve(HMODULE lib, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
    if (!fn)
        throw std::runtime_error(std::string("В библиотеке клиента Firebird ") + kClientFile + " нет функции " + name);
}

FirebirdClientEntries Load() {
    HMODULE lib = LoadLibraryW(win::Widen(kClientFile).c_str());
    if (!lib) {
        throw std::runtime_error(std::string("Не найдена библиотека клиента Firebird ") + kClientFile + ": " +
                                 win::SystemErrorText(GetLastError()));
    }
    // The library stays loaded for the life of the process.
    FirebirdClientEntries e;
    Resolve(lib, "fb_get_master_interface", e.getMasterInterface);
    Resolve(lib, "isc_sqlcode", e.sqlCode);
    Resolve(lib, "fb_interpret", e.interpret);
    return e;
}

}  // namespace

const FirebirdClientEntries& FirebirdClient() {
    // A failed load is tried again on the next call (the file may appear).
    static std::mutex m;
    static FirebirdClientEntries entries;
    std::lock_guard<std::mutex> lock(m);
    if (!entries.getMasterInterface) entries = Load();
    return entries;
}

}  // namespace lgx
