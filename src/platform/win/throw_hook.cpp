// The static C++ runtime's throw entry point, taken over through the linker's
// --wrap=__cxa_throw: every throw records its stack, then throws as before.
#include <typeinfo>

namespace lgx {
void RecordThrow(void* object);
}

extern "C" {

[[noreturn]] void __real___cxa_throw(void* object, std::type_info* type, void (*destructor)(void*));

[[noreturn]] void __wrap___cxa_throw(void* object, std::type_info* type, void (*destructor)(void*)) {
    lgx::RecordThrow(object);
    __real___cxa_throw(object, type, destructor);
}

}  // extern "C"
