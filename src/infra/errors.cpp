#include "infra/errors.h"

#include <typeinfo>

#include "platform/stacktrace.h"

namespace lgx {

// Skip the frame of this constructor; the next one is where the error was raised
// (or a derived constructor inlined into it).
ELgxError::ELgxError(const std::string& message) : std::runtime_error(message), stack_(CaptureStack(1)) {}

std::string ExceptionClassName(const std::exception& e) {
    std::string name = DemangleTypeName(typeid(e).name());
    if (name.rfind("lgx::", 0) == 0) name.erase(0, 5);
    return name;
}

}  // namespace lgx
