// FormatFloat placeholder until the full implementation.
#include "infra/format.h"
namespace lgx {
std::string FormatFloat(std::string_view format, double v, const TFormatSettings& s) { return FloatToStr(v, s); }
}  // namespace lgx
