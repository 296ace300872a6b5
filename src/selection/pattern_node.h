// The few reads of pattern elements the data selection needs, over the pugixml
// nodes of the loaded pattern, with the pattern format's messages
// ("Не найден узел ", "Не найден атрибут "). Names are exact (case-sensitive).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace lgx::selnode {

// Child elements in document order (text and comments skipped).
std::vector<pugi::xml_node> Elements(pugi::xml_node n);
pugi::xml_node NodeByName(pugi::xml_node n, std::string_view name);
pugi::xml_node NodeByNameEx(pugi::xml_node n, std::string_view name);
bool HasAttr(pugi::xml_node n, std::string_view name);
std::string AttrByNameEx(pugi::xml_node n, std::string_view name);
std::string ReadAttrStrDef(pugi::xml_node n, std::string_view name, std::string_view def);
// The attribute as an integer (Delphi's StrToInt); def when it is missing.
int ReadAttrIntDef(pugi::xml_node n, std::string_view name, int def);
// The element's own text (direct text and CDATA children).
std::string NodeText(pugi::xml_node n);
// The operation code of an export object (GetOperId): the attribute
// "КодОперацииВК", computed and written onto the element when absent.
int OperId(pugi::xml_node n);

}  // namespace lgx::selnode
