#include "selection/pattern_node.h"

#include <climits>

#include "infra/errors.h"
#include "infra/format.h"
#include "pattern/expr/oper_id.h"

namespace lgx::selnode {
namespace {

pugi::xml_attribute Attr(pugi::xml_node n, std::string_view name) {
    for (auto a : n.attributes())
        if (name == a.name()) return a;
    return {};
}

// GetOperId's view of a pugixml element.
class TOperNode : public OperElement {
public:
    explicit TOperNode(pugi::xml_node n) : n_(n) {}
    std::string TagName() const override { return n_.name(); }
    std::optional<std::string> Attribute(std::string_view name) const override {
        auto a = Attr(n_, name);
        if (!a) return std::nullopt;
        return std::string(a.value());
    }
    void AddAttribute(std::string_view name, std::string_view value) override {
        n_.append_attribute(std::string(name).c_str()).set_value(std::string(value).c_str());
    }

private:
    pugi::xml_node n_;
};

}  // namespace

std::vector<pugi::xml_node> Elements(pugi::xml_node n) {
    std::vector<pugi::xml_node> out;
    for (auto c : n.children())
        if (c.type() == pugi::node_element) out.push_back(c);
    return out;
}

pugi::xml_node NodeByName(pugi::xml_node n, std::string_view name) {
    for (auto c : n.children())
        if (c.type() == pugi::node_element && name == c.name()) return c;
    return {};
}

pugi::xml_node NodeByNameEx(pugi::xml_node n, std::string_view name) {
    auto c = NodeByName(n, name);
    if (!c) throw ELgxError("Не найден узел " + std::string(name));
    return c;
}

bool HasAttr(pugi::xml_node n, std::string_view name) { return bool(Attr(n, name)); }

std::string AttrByNameEx(pugi::xml_node n, std::string_view name) {
    auto a = Attr(n, name);
    if (!a) throw ELgxError("Не найден атрибут " + std::string(name));
    return a.value();
}

std::string ReadAttrStrDef(pugi::xml_node n, std::string_view name, std::string_view def) {
    auto a = Attr(n, name);
    return a ? std::string(a.value()) : std::string(def);
}

int ReadAttrIntDef(pugi::xml_node n, std::string_view name, int def) {
    auto a = Attr(n, name);
    if (!a) return def;
    int64_t v = StrToInt(a.value());
    if (v < INT_MIN || v > INT_MAX) throw EConvertError("'" + std::string(a.value()) + "' is not a valid integer value");
    return int(v);
}

std::string NodeText(pugi::xml_node n) {
    std::string s;
    for (auto c : n.children())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) s += c.value();
    return s;
}

int OperId(pugi::xml_node n) {
    TOperNode e(n);
    return GetOperId(&e);
}

}  // namespace lgx::selnode
