/*
 * Picks the fixed sections out of a loaded pattern and reports those that are missing. Apart from
 * the serialised objects text, the result holds handles into the document, so it is usable only
 * while that document lives and is not reloaded.
 */
#include "pattern/pattern_sections.h"

#include "pattern/pattern_vocabulary.h"

namespace lgx {

TPatternSections ReadPatternSections(const TPatternDocument& doc) {
    TDiagnostics firstRaises;
    return ReadPatternSections(doc, firstRaises);
}

TPatternSections ReadPatternSections(const TPatternDocument& doc, TDiagnostics& diag) {
    TPatternSections s;
    s.root = doc.Root();
    // An empty document has no root and gets the same message as a foreign one.
    if (s.root.IsNull() || s.root.Name() != pv::kRoot) {
        diag.Report<EPatternError>({s.root.IsNull() ? std::string() : s.root.Name(), "", 0, 0,
                                    std::string(pv::kWrongRoot)});
        return s;
    }
    // The problems name the pattern by its name, or by its root when it has none.
    std::string object = s.root.ReadAttrStrDef(pv::kRootName);
    if (object.empty()) object = std::string(pv::kRoot);
    // Returns the null node after reporting, so a collecting sink gets to hear of the later
    // sections too.
    auto section = [&](std::string_view name) {
        TXmlNode n = s.root.NodeByName(name);
        if (n.IsNull()) diag.Report<EPatternError>({object, std::string(name), 0, 0, "Не найден узел " + std::string(name)});
        return n;
    };
    s.setup = section(pv::kSettings);
    s.objects = section(pv::kObjects);
    s.params = section(pv::kParams);
    // Looked up directly rather than through section, because its absence is not a problem.
    if (!s.params.IsNull()) s.other = s.params.NodeByName(pv::kOther);
    if (!s.objects.IsNull()) s.objectsXml = s.objects.WriteToString();
    return s;
}

}  // namespace lgx
