/*
 * Looks for missing accounting links in an opened result and for goods without a unit, but only
 * where the pattern text mentions the variables concerned. SetPattern or SetPatternText must come
 * first, since both checks search the stored text and with none stored they find nothing to do.
 * ControlDicLink walks the caller's query, collects findings in a TFindingList and logs them
 * before raising. ControlDic runs its own count query and only logs.
 */
#include "selection/reference_checks.h"

#include <algorithm>

#include "delivery/progress_log.h"
#include "infra/db/close_on_exit.h"
#include "infra/errors.h"
#include "infra/format.h"
#include "infra/logger.h"
#include "infra/text_utils.h"

namespace lgx {
namespace {

// A null node gives an empty string. Raw UTF-8 output without a declaration adds no indentation,
// and keeps Cyrillic names in the encoding the searches use.
std::string XmlText(pugi::xml_node n) {
    if (!n) return "";
    struct Writer : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
    } w;
    n.print(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    // The move is explicit because a member of a local object is not moved on return by itself.
    return std::move(w.out);
}

}  // namespace

std::string ReferenceCheckText(pugi::xml_node objNode, pugi::xml_node paramNode, int outFormat) {
    std::string text = XmlText(objNode);
    // The blank keeps a name from matching across the seam of the two texts.
    if (outFormat == kOutFormatDbf) text += " " + XmlText(paramNode);
    return text;
}

// Search and equality test use the same CompareText, which the sorted order depends on. After
// "Abc", adding "ABC" changes nothing, so the first spelling stays.
void TFindingList::Add(const std::string& text) {
    auto less = [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; };
    auto it = std::lower_bound(items_.begin(), items_.end(), text, less);
    if (it != items_.end() && CompareText(*it, text) == 0) return;
    items_.insert(it, text);
}

TReferenceChecks::TReferenceChecks(TDbConnection* db, TDbTransaction* trRead) : qrTestMedUnit(db, "qrTestMedUnit") {
    qrTestMedUnit.SetTransaction(trRead);
    // A count without grouping returns exactly one row, so ControlDic reads it without testing for
    // an empty result.
    qrTestMedUnit.SetSQL(
        "select count(*) from MEDICINE MED where MED.MED_ID > 0 and MED.ISGROUP = 0 and MED.UNIT_ID is null");
}

void TReferenceChecks::Log(const std::string& text) const {
    WriteLog(text, FUpdateLog);
}

void TReferenceChecks::CollectFindings(TIBCQueryEx& qrData, TFindingList& list) const {
    // The pattern text cannot change during the walk, so it is searched once here and not per row.
    const bool supplierCode = Uses("КонтрПоставщикКод");
    const bool supplierInn = Uses("КонтрПоставщикИНН");
    const bool depPartner = Uses("КонтрОтделКод");
    const bool wholesale = Uses("КонтрОптКлиентКод");
    const bool depCode = Uses("ОтделКод");

    // The references are taken once and read the current row as the query moves.
    TField& docType = qrData.FBN("DOCTYPE");
    TField& partnerCode = qrData.FBN("PARTNER_CODE");
    TField& partnerName = qrData.FBN("PARTNER_NAME");
    TField& partnerInn = qrData.FBN("PARTNER_INN");
    TField& depId = qrData.FBN("DEP_ID");
    TField& depCodeF = qrData.FBN("DEP_CODE");
    TField& depName = qrData.FBN("DEP_NAME");

    for (qrData.First(); !qrData.Eof(); qrData.Next()) {
        // A null DOCTYPE counts as 0 and skips the partner checks, though the department check
        // after the switch still applies.
        switch (docType.IsNull() ? 0 : docType.AsInteger()) {
            case 1:
            case 11:
                if (supplierCode && partnerCode.AsString().empty())
                    list.Add("Не привязан поставщик : " + partnerName.AsString());
                if (supplierInn && partnerInn.AsString().empty())
                    list.Add("Не указан ИНН поставщика : " + partnerName.AsString());
                break;
            case 3:
                if (depPartner && partnerCode.AsString().empty())
                    list.Add("Не привязан отдел источник : " + partnerName.AsString());
                break;
            case 13:
                if (depPartner && partnerCode.AsString().empty())
                    list.Add("Не привязан отдел приёмник : " + partnerName.AsString());
                break;
            case 16:
                if (wholesale && partnerCode.AsString().empty())
                    list.Add("Не привязан оптовый клиент : " + partnerName.AsString());
                break;
            default:
                break;
        }
        // This check does not depend on the document type, so a supplier row can give three
        // findings: code, INN and department. Rows with a null, zero or negative DEP_ID are passed
        // over.
        if (depCode && !depId.IsNull() && depId.AsInteger() > 0 && depCodeF.AsString().empty())
            list.Add("Не привязан отдел : " + depName.AsString());
    }
}

void TReferenceChecks::ControlDicLink(TIBCQueryEx& qrData) {
    if (!Uses("ОтделКод") && !Uses("КонтрОтделКод") && !Uses("КонтрПоставщикКод") && !Uses("КонтрОптКлиентКод") &&
        !Uses("КонтрПоставщикИНН")) {
        Log("Не требуется проверка привязок справочников");
        // The skipped check still leaves an open result on its first row.
        if (qrData.Active()) qrData.First();
        return;
    }
    Log("   Проверка привязок справочников ...");

    // The walk reads result columns only: per-row handlers (detail loads) stay
    // off until the result is back on its first row.
    auto afterScroll = std::move(qrData.AfterScroll);
    // A moved-from handler is not guaranteed to be empty, so it is cleared explicitly.
    qrData.AfterScroll = nullptr;
    // The handler is put back before First(), so the return to the first row runs with it
    // attached. A failure of that move is swallowed so that it cannot replace the error being
    // reported. Call this once per run, because it moves the saved handler out.
    auto restore = [&] {
        qrData.AfterScroll = std::move(afterScroll);
        try {
            if (qrData.Active()) qrData.First();
        } catch (...) {
        }
    };
    try {
        TFindingList list;
        CollectFindings(qrData, list);
        if (!list.Empty()) {
            for (const std::string& s : list.Items()) Log(s);
            // The handler below catches this and adds the prefix; the details are already in the
            // log.
            throw ELgxError("см. лог");
        }
        Log("   Выполнено");
    } catch (const EAbort&) {
        // EAbort is caught ahead of the general handler so that it leaves with its own type and
        // text.
        restore();
        throw;
    } catch (const std::exception& e) {
        restore();
        throw ELgxError(std::string("Проверка привязок справочников. Есть Ошибки : ") + e.what());
    }
    restore();
}

void TReferenceChecks::ControlDic() {
    if (!Uses("ЕдИзм")) {
        Log("Не требуется проверка справочников");
        return;
    }
    // Declared before Open(), so the query is also closed when reading the count fails.
    TCloseOnExit guard(qrTestMedUnit);
    qrTestMedUnit.Open();
    const int64_t count = qrTestMedUnit.Fields(0).AsInteger();
    if (count > 0)
        Log("Внимание! Не указаны единицы измерения у товаров : " + IntToStr(count) +
            ". Данные могут быть некорректны.");
}

}  // namespace lgx
