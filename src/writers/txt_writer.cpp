/*
 * Turns the records of a result set into text lines kept in memory and saves them as one file at
 * the end, because a group's header line can be settled only when that group closes. The pattern's
 * texts are first adapted to each operation and cached, one variant per VAT rate, then evaluated
 * against the current record. For each record the group change is handled first, then the lines
 * are written and the aggregates fed, once per rate if the operation is split. A dry run takes the
 * same path, preceded by a check of the expressions.
 */
#include "writers/txt_writer.h"

#include <algorithm>

#include "infra/errors.h"
#include "infra/format.h"
#include "infra/utils.h"
#include "pattern/expr/value_format.h"

namespace lgx {

TBuhTxtWriter::TBuhTxtWriter(TdmExportTypes* types, const TTextEncoder& encoder) : TPatternWriter(types, encoder) {}

ExportOutcome ExportToTXT(const TPatternDocument& pattern, TIBCQueryEx& qrData, int recCount,
                          const std::string& outDir, const std::string& fileName,
                          const TExportProgressEvent& onProgress, const TTextEncoder& encoder,
                          TStagedFileSet* staging) {
    TBuhTxtWriter writer(nullptr, encoder);
    writer.SetStaging(staging);
    return writer.Export(pattern, qrData, recCount, outDir, fileName, onProgress);
}

void TBuhTxtWriter::Write() {
    // The line list, the levels and the prepared texts live for one call.
    struct Release {
        TBuhTxtWriter& w;
        ~Release() {
            w.lines_.Clear();
            w.groups_.clear();  // agrItems_ stays: a failure names its item after this
            w.opers_.clear();
            // It points into opers_, so it must not outlive the entries just cleared; the
            // destructor also runs when an exception leaves Write.
            w.cur_ = nullptr;
        }
    } release{*this};
    lines_.Clear();
    groups_.clear();
    opers_.clear();

    // Checked before the name is resolved, because a bad "FILENAME" ends the call there and the
    // other problems of the pattern would go unreported.
    if (DryRun()) CheckTexts(Root().NodeByNameEx("ПараметрыВыгрузки"));
    ResolveFileName();
    TXmlNode params = Root().NodeByNameEx("ПараметрыВыгрузки");
    template_ = params.NodeByNameEx("Документы").Value();
    // Usually one line per record, plus the group headers and footers.
    lines_.Reserve(static_cast<size_t>(std::max(RecCount(), 0)) + 16);
    // The order shows in the output: the header is evaluated before ReadSettings, so the pattern's
    // decimal separator and logical texts apply to the records and the footer but not to the
    // header.
    WriteHeader(params);
    LoadGroupList(params);
    ReadSettings(params);

    ForEachRecord();

    // Closes the groups still open, so that their footers come before the footer of the file.
    WriteGroup(true, nullptr);
    if (TXmlNode footer = params.NodeByName("Подвал")) lines_.Append(Types().ParseExpression(footer.Value()));
    SaveFile(params.NodeByName("Кодировка") ? params.NodeByNameValue("Кодировка") : std::string("WIN1251"));
}

std::string TBuhTxtWriter::FailureText(const std::string& message) {
    if (HasRecordContext(message))
        return "Ошибка : Строка " + std::to_string(Data().RecNo()) + " : " + RecordContext() + " : " + message;
    return AsFailureText(message);
}

void TBuhTxtWriter::WriteHeader(TXmlNode params) {
    TXmlNode header = params.NodeByName("Заголовок");
    if (!header) return;
    // With an "R" child present, every child element gives a line of its own, whatever its name;
    // otherwise the whole value is appended as one entry.
    if (header.NodeByName("R")) {
        for (TXmlNode line : header.Elements()) lines_.Append(Types().ParseExpression(line.Value()));
    } else {
        lines_.Append(Types().ParseExpression(header.Value()));
    }
}

void TBuhTxtWriter::ReadSettings(TXmlNode params) {
    if (TXmlNode sep = params.NodeByName("РазделительДробнойЧасти")) {
        std::string s = sep.Value();
        // Takes the whole first character, which may be several bytes in UTF-8; an empty element
        // leaves the separator as it was.
        if (!s.empty()) FormatSettings().DecimalSeparator = s.substr(0, DecodeUtf8(s, 0).length);
    }
    Types().BoolStr = {"0", "1"};
    if (TXmlNode yesNo = params.NodeByName("ЗначениеЛогическихПолей")) {
        std::string s = yesNo.Value();
        // The pattern names the true text first, while BoolStr holds the false one first: "Да/Нет"
        // becomes {"Нет", "Да"}.
        Types().BoolStr = {std::string(NthWord(s, '/', 2)), std::string(NthWord(s, '/', 1))};
    }
}

// Needs template_ and groups_ to be loaded, since the result is built from both and then reused
// for every record of the operation. The key is the address of the XML node, so entries are valid
// only while that document is loaded. BeginRecord keeps a pointer to the returned entry.
const TBuhTxtWriter::TOperTexts& TBuhTxtWriter::TextsFor(TXmlNode oper) {
    const void* key = oper.Raw().internal_object();
    if (auto it = opers_.find(key); it != opers_.end()) return it->second;

    auto conv = [&](const std::string& s) { return Types().ConvertOperParam(oper.Raw(), s, false); };
    TOperTexts t;
    const std::string line = conv(template_);
    t.Line[0] = line;
    // Slot 0 holds the text of an unsplit operation, slot 1 + r that of kVatRates[r]; the rate 18
    // has index 2 and so uses slot 3. Agr is laid out the same way.
    for (size_t r = 0; r < kVatRates.size(); ++r) t.Line[1 + r] = FixValueNds(line, kVatRates[r]);
    for (auto& agr : t.Agr) agr.resize(groups_.size());
    for (size_t g = 0; g < groups_.size(); ++g) {
        const TGroup& grp = *groups_[g];
        t.Key.push_back(conv("[" + grp.FKeyName + "]"));
        t.Header.push_back(conv(grp.FHeader));
        t.Footer.push_back(conv(grp.FFooter));
        for (const TAgregat& a : grp.FAgrList) {
            const std::string value = conv(a.SValue);
            t.Agr[0][g].push_back(value);
            for (size_t r = 0; r < kVatRates.size(); ++r) t.Agr[1 + r][g].push_back(FixValueNds(value, kVatRates[r]));
        }
    }
    return opers_.emplace(key, std::move(t)).first->second;
}

void TBuhTxtWriter::CheckTexts(TXmlNode params) {
    const std::string pattern = Root().ReadAttrStrDef("NAME", "");
    CheckText(pattern, "FILENAME", Root().ReadAttrStrDef("FILENAME", ""));
    if (TXmlNode header = params.NodeByName("Заголовок")) {
        if (header.NodeByName("R")) {
            for (TXmlNode line : header.Elements()) CheckText(pattern, "Заголовок/" + line.Name(), line.Value());
        } else {
            CheckText(pattern, "Заголовок", header.Value());
        }
    }
    if (TXmlNode footer = params.NodeByName("Подвал")) CheckText(pattern, "Подвал", footer.Value());

    // The texts of every operation as the record loop builds them.
    template_ = params.NodeByNameEx("Документы").Value();
    LoadGroupList(params);
    ForEachOperation([&](TXmlNode obj, TXmlNode op) {
        const TOperTexts& t = TextsFor(op);
        const std::string title = ObjectTitle(obj);
        for (size_t g = 0; g < groups_.size(); ++g) {
            const std::string level = "Группировка/" + groups_[g]->FKeyName;
            CheckText(title, level, t.Key[g]);
            CheckText(title, level + "/Заголовок", t.Header[g]);
            CheckText(title, level + "/Подвал", t.Footer[g]);
        }
        const bool split = SplitsByVat(op);
        // A split operation is never written from slot 0, nor an unsplit one from the others, so
        // only the slots in use are checked.
        for (size_t slot = split ? 1 : 0; slot < (split ? 1 + kVatRates.size() : 1); ++slot) {
            CheckText(title, "Документы", t.Line[slot]);
            for (size_t g = 0; g < groups_.size(); ++g)
                for (size_t i = 0; i < groups_[g]->FAgrList.size(); ++i) CheckText(title, agrItems_[g][i], t.Agr[slot][g][i]);
        }
    });
    // LoadGroupList appends to groups_, so levels left here would be doubled when Write loads them
    // again.
    groups_.clear();
    opers_.clear();
}

void TBuhTxtWriter::BeginRecord(const TExportRecord& rec) {
    SetItem("Группировка");
    cur_ = &TextsFor(rec.Operation);
    // Comes before the record's lines and aggregates, so a changed key closes the old group
    // without this record's values in it.
    WriteGroup(false, cur_);
}

bool TBuhTxtWriter::PreviewComplete() {
    // Only the placeholder of an open group can still change; the lines
    // before the first of them are final.
    const size_t want = DryRun()->PreviewRecords;
    if (lines_.Count() < want) return false;
    size_t open = lines_.Size();
    for (const auto& g : groups_)
        if (g->FHeaderSID >= 0) open = std::min(open, static_cast<size_t>(g->FHeaderSID));
    size_t final = 0;
    // With an open placeholder at index 2 and nothing deleted before it, two lines are final, so a
    // preview of three goes on however many lines follow.
    for (size_t i = 0; i < open && final < want; ++i)
        if (!lines_.Deleted(i)) ++final;
    return final >= want;
}

void TBuhTxtWriter::WriteRecord(const TExportRecord& rec, std::optional<int> rate) {
    size_t slot = 0;
    if (rate) {
        for (size_t r = 0; r < kVatRates.size(); ++r)
            if (kVatRates[r] == *rate) slot = 1 + r;
    }
    WriteData(*cur_, slot);
}

bool TBuhTxtWriter::ConditionHolds(std::string_view cond) const {
    // Only an amount made of digits, commas and points can keep a line; a
    // minus sign or any other character drops it.
    if (!ValidChars(cond, "0123456789,.")) return false;
    return StrToFloat(PrepareFloatStr(cond)) > 0;
}

// The template is split after evaluation, so conditions are already computed values. "A$100#B$0#C"
// writes A and C: 100 is positive, 0 drops B, and C has no condition.
void TBuhTxtWriter::WriteData(const TOperTexts& texts, size_t slot) {
    SetItem("Документы");
    const std::string value = Types().ParseExpression(texts.Line[slot]);
    ForEachWord(value, '#', [&](std::string_view candidate) {
        std::string_view cond = NthWord(candidate, '$', 2);
        if (cond.empty() || ConditionHolds(cond)) lines_.Append(NthWord(candidate, '$', 1));
    });

    // Every run adds to the aggregates, also when all its lines were dropped.
    for (size_t g = 0; g < groups_.size(); ++g) {
        TGroup& grp = *groups_[g];
        if (grp.FAgrList.empty()) continue;
        // The values are collected in the order of FAgrList and handed over together, so a failing
        // expression leaves this level without any part of the run's values.
        agrValues_.clear();
        for (size_t i = 0; i < grp.FAgrList.size(); ++i) {
            SetItem(agrItems_[g][i]);
            try {
                agrValues_.push_back(StrToCurr(PrepareFloatStr(Types().ParseExpression(texts.Agr[slot][g][i]))));
            } catch (const std::exception& e) {
                throw ELgxError("Ошибка при расчете агрегата " + grp.FAgrList[i].Name + " :" + e.what());
            }
        }
        grp.DoAgregate(agrValues_);
    }
}

}  // namespace lgx
