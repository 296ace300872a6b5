/*
 * Runs two prepared selects over the stored patterns: one fills the caller's list with short
 * names, the other hands the XML of one full name to the document. Each load closes its query
 * through a guard, also when an exception leaves the method.
 */
#include "pattern/pattern_menu.h"

#include "infra/db/blob_stream.h"
#include "infra/db/close_on_exit.h"
#include "pattern/pattern_manager.h"

namespace lgx {

TdmPatternMenu::TdmPatternMenu(TDbConnection* conn) : qrList(conn, "qrList"), qrPattern(conn, "qrPattern") {
    // Ordering by 2 means by rep_name, the second selected column. A row whose deleted is null
    // fails the test deleted=0 and is left out.
    qrList.SetSQL(
        "select f.creator, f.rep_name from print_forms f where f.rep_name starting with :folder and "
        "f.deleted=0 order by  2");
    qrPattern.SetSQL("select f.rep_xml from print_forms f where f.rep_name=:rep_name and f.deleted=0");
}

void TdmPatternMenu::LoadPatternList(const std::string& fullFolder, TPatternList& fileList) {
    TCloseOnExit guard(qrList);
    qrList.OpenWP({Value(fullFolder)});
    for (qrList.First(); !qrList.Eof(); qrList.Next()) {
        TPatternDesc d;
        std::string name = qrList.FBN("REP_NAME").AsString();
        d.PatternName = name.substr(std::min(fullFolder.size(), name.size()));
        d.Creator = qrList.FBN("CREATOR").IsNull() ? 0 : int(qrList.FBN("CREATOR").AsInteger());
        d.Visible = true;
        fileList.Add(std::move(d));
    }
}

void TdmPatternMenu::LoadPattern(const std::string& fullPatternName, TPatternDocument& pattern) {
    TDiagnostics firstRaises;
    LoadPattern(fullPatternName, pattern, firstRaises);
}

void TdmPatternMenu::LoadPattern(const std::string& fullPatternName, TPatternDocument& pattern,
                                 TDiagnostics& diag) {
    TCloseOnExit guard(qrPattern);
    qrPattern.OpenWP({Value(fullPatternName)});
    // Raised before the document is touched, so a missing row leaves the earlier pattern loaded.
    if (qrPattern.IsEmpty()) throw EPatternError("Схема настройки " + fullPatternName + " не найдена");
    // The connection delivers the text as UTF-8, whatever declaration it carries.
    std::string text;
    TField& f = qrPattern.FBN("REP_XML");
    // A null REP_XML goes on as an empty text, so the load still replaces the earlier tree.
    if (!f.IsNull()) text = f.CreateBlobStream()->ReadAll();
    pattern.LoadFromUnicodeText(text, diag);
}

}  // namespace lgx
