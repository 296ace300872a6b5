#include "pattern/pattern_sections.h"

#include "pattern/pattern_vocabulary.h"

namespace lgx {

TPatternSections ReadPatternSections(const TPatternDocument& doc) {
    TPatternSections s;
    s.root = doc.Root();
    if (s.root.IsNull() || s.root.Name() != pv::kRoot) throw EPatternError(std::string(pv::kWrongRoot));
    s.setup = s.root.NodeByNameEx(pv::kSettings);
    s.objects = s.root.NodeByNameEx(pv::kObjects);
    s.params = s.root.NodeByNameEx(pv::kParams);
    s.other = s.params.NodeByName(pv::kOther);
    s.objectsXml = s.objects.WriteToString();
    return s;
}

}  // namespace lgx
