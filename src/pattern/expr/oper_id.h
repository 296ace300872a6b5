// Operation code of an export object element of the pattern.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lgx {

// The few things GetOperId needs of a pattern element; the pattern module
// adapts its XML elements to it.
class OperElement {
public:
    virtual ~OperElement() = default;
    virtual std::string TagName() const = 0;
    virtual std::optional<std::string> Attribute(std::string_view name) const = 0;
    virtual void AddAttribute(std::string_view name, std::string_view value) = 0;
};

// -999 without an element; the attribute "КодОперацииВК" when present;
// otherwise DOCTYPE (0 when absent), where 40 becomes 99 when "2" is one of the
// comma-separated words of PAYMENTSSTR and 98 otherwise; the code found is
// stored in "КодОперацииВК".
int GetOperId(OperElement* docNode);

}  // namespace lgx
