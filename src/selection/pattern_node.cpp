// The reads go through the pattern module's element helpers (TXmlNode) and
// its GetOperId, so messages and conversions are those of every pattern reader.
#include "selection/pattern_node.h"

#include "pattern/export_types.h"
#include "pattern/xml_node.h"
#include "infra/setting_int.h"

namespace lgx::selnode {

// The handles point into the loaded pattern, so a change made through one of them changes the
// pattern itself.
std::vector<pugi::xml_node> Elements(pugi::xml_node n) {
    std::vector<pugi::xml_node> out;
    for (const TXmlNode& c : TXmlNode(n).Elements()) out.push_back(c.Raw());
    return out;
}

pugi::xml_node NodeByName(pugi::xml_node n, std::string_view name) { return TXmlNode(n).NodeByName(name).Raw(); }

pugi::xml_node NodeByNameEx(pugi::xml_node n, std::string_view name) { return TXmlNode(n).NodeByNameEx(name).Raw(); }

bool HasAttr(pugi::xml_node n, std::string_view name) { return TXmlNode(n).HasAttr(name); }

std::string AttrByNameEx(pugi::xml_node n, std::string_view name) { return TXmlNode(n).AttrByNameEx(name); }

std::string ReadAttrStrDef(pugi::xml_node n, std::string_view name, std::string_view def) {
    return TXmlNode(n).ReadAttrStrDef(name, def);
}

// A missing attribute gives 0 without an error, so a caller that must tell missing from zero has
// to look at the attribute itself.
int16_t DocType(pugi::xml_node obj) { return TXmlNode(obj).ReadAttrIntAs<int16_t>("DOCTYPE", 0); }

int16_t OperCode(pugi::xml_node obj) {
    // An absent and an empty attribute both arrive here as an empty string, so both fall back:
    // DOCTYPE 20 without a code gives 20.
    const std::string text = ReadAttrStrDef(obj, "КодОперацииВК", "");
    if (text.empty()) return DocType(obj);
    return SettingIntOf<int16_t>(text, "атрибута КодОперацииВК узла " + std::string(obj.name()));
}

std::string NodeText(pugi::xml_node n) { return TXmlNode(n).Value(); }

// Not a pure read: once it has run, OperCode finds the attribute written here.
int OperId(pugi::xml_node n) { return TdmExportTypes::GetOperId(n); }

}  // namespace lgx::selnode
