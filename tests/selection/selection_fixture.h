// A pattern's export objects in memory and a TExportSelection over them.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "selection/export_selection.h"

namespace lgx::testing {

// One export object: its attributes, the attributes of its "Операция" child
// and further child elements, as XML text.
inline std::string Obj(const std::string& attrs, const std::string& opAttrs = "", const std::string& more = "") {
    return "<Объект " + attrs + "><Операция " + opAttrs + "/>" + more + "</Объект>";
}

struct PatternSelection {
    explicit PatternSelection(TDbConnection* db = nullptr, TDbTransaction* tr = nullptr) : sel(db, params, tr) {
        sel.SetLogCallback([this](const std::string& s) { log.push_back(s); });
    }

    // Loads "<BUHPATTERN><Настройки setup/><ОбъектыВыгрузки>objects</ОбъектыВыгрузки></BUHPATTERN>".
    void Load(const std::vector<std::string>& objects, const std::string& setupAttrs = "") {
        std::string xml = "<BUHPATTERN><Настройки " + setupAttrs + "/><ОбъектыВыгрузки>";
        for (auto& o : objects) xml += o;
        xml += "</ОбъектыВыгрузки></BUHPATTERN>";
        ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
        auto root = doc.child("BUHPATTERN");
        sel.SetPattern(root.child("ОбъектыВыгрузки"), root.child("Настройки"));
    }

    std::string Macro(const std::string& name) {
        TMacro* m = sel.qrData.FindMacro(name);
        EXPECT_NE(m, nullptr) << "no macro " << name;
        return m ? m->value : "<none>";
    }
    bool HasMacro(const std::string& name) { return sel.qrData.FindMacro(name) != nullptr; }
    std::string Param(TIBCQueryEx& q, const std::string& name) {
        TParam* p = q.FindParam(name);
        EXPECT_NE(p, nullptr) << "no parameter " << name;
        return p && !p->IsNull() ? p->AsString() : "<null>";
    }

    TExpParams params;
    pugi::xml_document doc;
    std::vector<std::string> log;
    TExportSelection sel;
};

// Counts the non-overlapping occurrences of what in text.
inline size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
    return n;
}

}  // namespace lgx::testing
