/*
 * Reads pattern elements through a wrapped pugixml node and can append attributes to them. Lookups
 * by name end in one of two private searches, over the direct child elements or over the
 * attributes, and return the first exact match. The public forms differ in what they make of a
 * null result: an empty answer or the default, or an EPatternError. Integer reads hand the text to
 * SettingInt with the caller's range and a phrase that tells where the text stood.
 */
#include "pattern/xml_node.h"

#include <sstream>

#include "infra/setting_int.h"

namespace lgx {

namespace {

// Compares length and bytes, so want may be a slice of a longer text without a terminating zero.
bool NameIs(const char* have, std::string_view want) { return std::string_view(have) == want; }

}  // namespace

pugi::xml_node TXmlNode::Child(std::string_view name) const {
    // A null node has no first child, so the loop does not run and the result is null; the other
    // loops here rely on the same.
    for (pugi::xml_node c = n_.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && NameIs(c.name(), name)) return c;
    return {};
}

pugi::xml_attribute TXmlNode::Attr(std::string_view name) const {
    for (pugi::xml_attribute a = n_.first_attribute(); a; a = a.next_attribute())
        if (NameIs(a.name(), name)) return a;
    return {};
}

TXmlNode TXmlNode::NodeByName(std::string_view name) const { return TXmlNode(Child(name)); }

TXmlNode TXmlNode::NodeByNameEx(std::string_view name) const {
    pugi::xml_node c = Child(name);
    if (!c) throw EPatternError("Не найден узел " + std::string(name));
    return TXmlNode(c);
}

// A missing child and a child without text both give an empty string; use NodeByNameEx where the
// difference matters.
std::string TXmlNode::NodeByNameValue(std::string_view name) const { return TXmlNode(Child(name)).Value(); }

TXmlNode TXmlNode::NodeByAttrValue(std::string_view attrName, std::string_view value) const {
    for (pugi::xml_node c = n_.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        pugi::xml_attribute a = TXmlNode(c).Attr(attrName);
        // Testing a first keeps a child without the attribute from matching an empty value.
        if (a && NameIs(a.value(), value)) return TXmlNode(c);
    }
    return {};
}

std::vector<TXmlNode> TXmlNode::Elements() const {
    std::vector<TXmlNode> out;
    for (pugi::xml_node c = n_.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) out.emplace_back(c);
    return out;
}

size_t TXmlNode::ElementCount() const {
    size_t n = 0;
    for (pugi::xml_node c = n_.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) ++n;
    return n;
}

bool TXmlNode::HasAttr(std::string_view name) const { return bool(Attr(name)); }

std::string TXmlNode::AttrByNameEx(std::string_view name) const {
    pugi::xml_attribute a = Attr(name);
    if (!a) throw EPatternError("Не найден атрибут " + std::string(name));
    return a.value();
}

std::string TXmlNode::ReadAttrStrDef(std::string_view name, std::string_view def) const {
    pugi::xml_attribute a = Attr(name);
    return a ? std::string(a.value()) : std::string(def);
}

int TXmlNode::ReadAttrIntDef(std::string_view name, int def) const { return ReadAttrIntAs<int>(name, def); }

int64_t TXmlNode::ReadAttrIntIn(std::string_view name, int64_t def, int64_t min, int64_t max) const {
    pugi::xml_attribute a = Attr(name);
    // def is returned as it is, even outside min..max; only a text that is present is converted
    // and held to the range.
    if (!a) return def;
    return SettingInt(a.value(), min, max, "атрибута " + std::string(name) + " узла " + Name());
}

int64_t TXmlNode::NodeIntExIn(std::string_view name, int64_t min, int64_t max) const {
    return SettingInt(NodeByNameEx(name).Value(), min, max, "узла " + std::string(name));
}

// Does not look for an existing attribute of that name. After adding id=1 and then id=2 the
// element has both, and lookups by name still find 1.
void TXmlNode::AddAttr(std::string_view name, std::string_view value) {
    pugi::xml_attribute a = n_.append_attribute(std::string(name).c_str());
    a.set_value(std::string(value).c_str());
}

std::vector<std::pair<std::string, std::string>> TXmlNode::Attributes() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (pugi::xml_attribute a = n_.first_attribute(); a; a = a.next_attribute())
        out.emplace_back(a.name(), a.value());
    return out;
}

std::string TXmlNode::Value() const {
    // Pieces are joined in document order with nothing between them: text "ab", a child element,
    // then CDATA "cd" give "abcd".
    std::string s;
    for (pugi::xml_node c = n_.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) s += c.value();
    return s;
}

std::string TXmlNode::WriteToString() const {
    if (!n_) return {};
    std::ostringstream out;
    // Raw format adds no indents or line breaks, which would otherwise become part of the stored
    // text.
    n_.print(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

}  // namespace lgx
