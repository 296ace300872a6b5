// Pattern files: the bytes of a pattern read as the import reads a file
// (byte-order mark or Windows-1251, declaration rewritten, lines joined) and
// as the export loads a pattern (byte-order mark or declared encoding), then
// the run's settings read from the loaded document. Malformed input is an
// ELgxError; a document that loaded must write back to text that loads again.
#include <cstdint>
#include <string>

#include "app/run_settings.h"
#include "fuzz_support.h"
#include "infra/errors.h"
#include "infra/export_params.h"
#include "pattern/pattern_document.h"
#include "pattern/pattern_import.h"
#include "pattern/pattern_sections.h"
#include "pattern/text_decode.h"

namespace {

using namespace lgx;

void ReadRunSettings(const TPatternDocument& doc) {
    TPatternSections s = ReadPatternSections(doc);
    TExpParams p;
    GetOutputFrmt(s.root.ReadAttrStrDef("PATTERNTYPE", ""));
    ReadUploadTarget(s.params.Raw(), p);
    ReadStartInventoryCode(s.params.Raw());
    if (TXmlNode n = s.params.NodeByName("ВидТовара")) CheckIdList(n.Value(), "списка видов товара");
    if (TXmlNode n = s.params.NodeByName("ИсключитьККМ")) CheckIdList(n.Value(), "списка исключаемых касс");
    ReadRunSwitches(s.setup.Raw(), p);
    ResolveIncompatibleSwitches(p);
    GoodsReportCheckWanted(s.setup.Raw());
    IgnoreBadReports(s.setup.Raw());
}

void LoadAsExport(std::string_view bytes) {
    TPatternDocument doc;
    try {
        doc.LoadFromBytes(bytes);
    } catch (const ELgxError&) {
        if (!doc.IsEmpty()) fuzz::Fail("a document that failed to load is not empty");
        return;
    }
    const std::string written = doc.WriteToString();
    TPatternDocument again;
    try {
        again.LoadFromUnicodeText(written);
    } catch (const ELgxError& e) {
        fuzz::Fail(std::string("a loaded document does not load again from its own text: ") + e.what());
    }
    try {
        ReadRunSettings(doc);
    } catch (const ELgxError&) {
    }
}

void LoadAsImport(std::string_view bytes) {
    const std::string file = (fuzz::ScratchDir() / "Схема.xml").string();
    fuzz::WriteBytes(file, bytes);
    try {
        const std::string text = ReadPatternFileText(file);
        TPatternDocument doc;
        doc.LoadFromUnicodeText(text);
    } catch (const ELgxError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::AsText(data, size);
    DeclaredEncoding(bytes);
    LoadAsExport(bytes);
    LoadAsImport(bytes);
    return 0;
}
