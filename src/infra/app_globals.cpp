#include "infra/app_globals.h"

namespace lgx {

std::string glAppPrintRoot;

}  // namespace lgx
