/*
 * Checks how GetOperId works out an operation code from an element's attributes, returns it and
 * writes it back to the same element. A map-backed element supplies the attributes and receives
 * the result, so each check can look at both.
 */
#include "pattern/expr/oper_id.h"

#include <gtest/gtest.h>

#include <map>

#include "infra/errors.h"

namespace lgx {
namespace {

class Element : public OperElement {
public:
    std::map<std::string, std::string, std::less<>> attrs;
    std::string TagName() const override { return "Объект1"; }
    std::optional<std::string> Attribute(std::string_view name) const override {
        auto it = attrs.find(name);
        if (it == attrs.end()) return std::nullopt;
        return it->second;
    }
    void AddAttribute(std::string_view name, std::string_view value) override { attrs[std::string(name)] = value; }
};

struct OperCase {
    std::map<std::string, std::string, std::less<>> attrs;
    int code;
};

const OperCase kCases[] = {
    {{{"DOCTYPE", "40"}, {"PAYMENTSSTR", "1,2"}}, 99},
    {{{"DOCTYPE", "40"}, {"PAYMENTSSTR", "12"}}, 98},
    {{{"DOCTYPE", "40"}}, 98},
    {{{"DOCTYPE", "1"}}, 1},
    {{}, 0},
    {{{"DOCTYPE", "40"}, {"КодОперацииВК", "93"}}, 93},
};

// DOCTYPE 40 gives 99 when PAYMENTSSTR is "1,2" and 98 when it is "12" or absent; DOCTYPE 1 gives
// 1 and no attributes give 0. A code already stored wins: 93 stays 93 despite DOCTYPE 40.
TEST(GetOperId, GivesTheOperationCodeAndStoresIt) {
    EXPECT_EQ(GetOperId(nullptr), -999);
    for (const auto& c : kCases) {
        // A new element per case keeps a code written by one call from deciding the next.
        Element e;
        e.attrs = c.attrs;
        EXPECT_EQ(GetOperId(&e), c.code);
        EXPECT_EQ(e.attrs["КодОперацииВК"], std::to_string(c.code));
    }
}

TEST(GetOperId, RejectsABadStoredCode) {
    Element e;
    e.attrs["КодОперацииВК"] = "x";
    try {
        GetOperId(&e);
        ADD_FAILURE();
    } catch (const ELgxError& err) {
        EXPECT_EQ(std::string(err.what()), "Ошибка!Объект1 : ошибка значения атрибута опреации \"КодОперацииВК\".");
    }
    Element bad;
    bad.attrs["DOCTYPE"] = "abc";
    EXPECT_THROW(GetOperId(&bad), ELgxError);
}

}  // namespace
}  // namespace lgx
