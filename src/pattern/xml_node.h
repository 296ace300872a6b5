// An element of a pattern document and the helpers every reader of a pattern
// uses: required and optional children, attributes with defaults, the element's
// own text and the serialised text of a subtree.
//
// TXmlNode is a cheap handle (copy it freely); it stays valid while the
// document it belongs to is neither reloaded nor destroyed. A null handle
// answers every optional read with "absent" and every required one with the
// "Не найден ..." error. Names are matched exactly (case-sensitive UTF-8).
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "infra/errors.h"

namespace lgx {

// Failures of pattern reading, storage and import.
class EPatternError : public ELgxError {
public:
    using ELgxError::ELgxError;
};

// An attribute name with the default the pattern format gives it.
struct TAttrDef {
    std::string_view name;
    std::string_view def;
};
struct TIntAttrDef {
    std::string_view name;
    int def;
};

class TXmlNode {
public:
    TXmlNode() = default;
    explicit TXmlNode(pugi::xml_node n) : n_(n) {}

    bool IsNull() const { return !n_; }
    explicit operator bool() const { return bool(n_); }
    std::string Name() const { return n_.name(); }
    pugi::xml_node Raw() const { return n_; }
    TXmlNode Parent() const { return TXmlNode(n_.parent().type() == pugi::node_element ? n_.parent() : pugi::xml_node()); }

    // --- children ---
    // The first direct child element of that name; null when there is none.
    TXmlNode NodeByName(std::string_view name) const;
    // The same; raises "Не найден узел " + name when there is none.
    TXmlNode NodeByNameEx(std::string_view name) const;
    // The own text of the first direct child element of that name; empty
    // when there is none.
    std::string NodeByNameValue(std::string_view name) const;
    // The first direct child element whose attribute attrName equals value
    // (the element's name is not looked at); null when there is none.
    TXmlNode NodeByAttrValue(std::string_view attrName, std::string_view value) const;
    // The child elements in document order (text, comments skipped).
    std::vector<TXmlNode> Elements() const;
    size_t ElementCount() const;

    // --- attributes ---
    bool HasAttr(std::string_view name) const;
    // The attribute's value; raises "Не найден атрибут " + name when missing.
    std::string AttrByNameEx(std::string_view name) const;
    std::string ReadAttrStrDef(std::string_view name, std::string_view def) const;
    std::string ReadAttrStrDef(const TAttrDef& a) const { return ReadAttrStrDef(a.name, a.def); }
    // The attribute as a 32-bit integer when it exists (a text that is not
    // one raises EConvertError, one out of range ESettingRangeError naming the
    // attribute, its element and the value); def when it is missing.
    int ReadAttrIntDef(std::string_view name, int def) const;
    int ReadAttrIntDef(const TIntAttrDef& a) const { return ReadAttrIntDef(a.name, a.def); }
    // The same within the range of the type the value goes into.
    template <class T>
    T ReadAttrIntAs(std::string_view name, T def) const {
        using L = std::numeric_limits<T>;
        return static_cast<T>(ReadAttrIntIn(name, def, (L::min)(), (L::max)()));
    }
    int64_t ReadAttrIntIn(std::string_view name, int64_t def, int64_t min, int64_t max) const;
    // The own text of the required child element as an integer of type T:
    // "Не найден узел " + name without it, EConvertError for a text that is
    // no integer, ESettingRangeError for one out of T's range.
    template <class T>
    T NodeIntEx(std::string_view name) const {
        using L = std::numeric_limits<T>;
        return static_cast<T>(NodeIntExIn(name, (L::min)(), (L::max)()));
    }
    int64_t NodeIntExIn(std::string_view name, int64_t min, int64_t max) const;
    // Adds an attribute at the end of the element's attributes.
    void AddAttr(std::string_view name, std::string_view value);
    // The attributes as (name, value) pairs in document order.
    std::vector<std::pair<std::string, std::string>> Attributes() const;

    // --- text ---
    // The element's own character data: its direct text and CDATA children
    // joined (child elements and comments are not part of it).
    std::string Value() const;
    // The XML text of the element and everything inside it, without
    // declaration or added layout.
    std::string WriteToString() const;

    friend bool operator==(const TXmlNode& a, const TXmlNode& b) { return a.n_ == b.n_; }

private:
    pugi::xml_node Child(std::string_view name) const;
    pugi::xml_attribute Attr(std::string_view name) const;

    pugi::xml_node n_;
};

}  // namespace lgx
