// The reads go through the pattern module's element helpers (TXmlNode) and
// its GetOperId, so messages and conversions are those of every pattern reader.
#include "selection/pattern_node.h"

#include "pattern/export_types.h"
#include "pattern/xml_node.h"

namespace lgx::selnode {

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

int ReadAttrIntDef(pugi::xml_node n, std::string_view name, int def) { return TXmlNode(n).ReadAttrIntDef(name, def); }

std::string NodeText(pugi::xml_node n) { return TXmlNode(n).Value(); }

int OperId(pugi::xml_node n) { return TdmExportTypes::GetOperId(n); }

}  // namespace lgx::selnode
