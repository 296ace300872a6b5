// The few reads of pattern elements the data selection needs, over the pugixml
// nodes of the loaded pattern, with the pattern format's messages
// ("Не найден узел ", "Не найден атрибут "). Names are exact (case-sensitive).
#pragma once

#include <cstdint>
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
// The host document type of an export object ("DOCTYPE", 0 when missing) and
// its operation code ("КодОперацииВК" when it is there and not empty, else
// the document type), each checked against the 16-bit DOCTYPE column it
// reaches; a value outside stops the run naming the attribute and the object.
int16_t DocType(pugi::xml_node obj);
int16_t OperCode(pugi::xml_node obj);
// The element's own text (direct text and CDATA children).
std::string NodeText(pugi::xml_node n);
// The operation code of an export object (GetOperId): the attribute
// "КодОперацииВК", computed and written onto the element when absent.
int OperId(pugi::xml_node n);

}  // namespace lgx::selnode
