// Result preparation: the split of the statement, its row order, the opening
// for the run's period with the second part merged, and the document total
// rows of item-detail exports.
#include <array>
#include <string>
#include <string_view>

#include "infra/errors.h"
#include "infra/format.h"
#include "infra/text_utils.h"
#include "selection/export_selection.h"

namespace lgx {
namespace {

// Columns of an item line that a document total row leaves empty.
constexpr std::array<std::string_view, 45> kLineColumns = {
    "NDS", "INUM", "MED_ID", "MED_NAME", "VENDOR_ID", "VENDOR_NAME", "COUNTRY_ID", "COUNTRY_NAME", "UNIT_ID",
    "UNIT_NAME", "TK_NAME", "IID", "VALID_DATE", "GTD", "SERIA", "VENDOR_BARCODE", "MED_SPRICE", "MED_SALLPRICE",
    "MED_RPRICE", "MED_FLOATQTTY", "MED_SSUM", "MED_SALLSUM", "MED_RSUM", "MED_DISCSUM", "MED_ASUM", "MED_NDSSUM",
    "MED_SNDSSUM", "MED_SUP_INVNO", "MED_SUP_DOCNO", "MED_SUP_INVDATE", "MED_SUP_SUPNAME", "MED_SUP_SUPINN",
    "DOC_ID_REF", "DOCNO_REF", "INUM_REF", "MED_SPRICE_REF", "MED_SALLPRICE_REF", "MED_RPRICE_REF", "NDS_REF",
    "MED_FLOATQTTY_REF", "MED_SSUM_REF", "MED_SALLSUM_REF", "MED_RSUM_REF", "MED_NDSSUM_REF", "MED_SNDSSUM_REF"};

// Summed into the total row, one accumulator each.
constexpr std::array<std::string_view, 12> kSummedColumns = {
    "MED_SSUM",     "MED_SALLSUM",     "MED_RSUM",     "MED_DISCSUM",    "MED_ASUM",       "MED_NDSSUM",
    "MED_SNDSSUM",  "MED_SSUM_REF",    "MED_SALLSUM_REF", "MED_RSUM_REF", "MED_NDSSUM_REF", "MED_SNDSSUM_REF"};

bool IsLineColumn(const std::string& name) {
    for (auto c : kLineColumns)
        if (name == c) return true;
    return false;
}

// The value rounded half away from zero to kopecks.
Decimal Kopecks(const TField& f) {
    if (f.IsNull()) return Decimal{0, 2};
    if (f.DataType() == TFieldType::ftFMTBcd) return DecimalRescale(f.AsDecimal(), 2);
    return DoubleToDecimal(RoundHUP(f.AsFloat(), 2), 2);
}

// Column positions as an ORDER BY names them: 1-based, comma-separated.
std::string OrderList(const std::vector<size_t>& cols) {
    std::string list;
    for (size_t c : cols) list += (list.empty() ? "" : ",") + std::to_string(c + 1);
    return list;
}

// The prepared query gets the row order: by the program after fetching when
// every column of it is a number or a date (the engine would sort whole rows
// of the wide layout, on disk, before the first row comes: more than the free
// space of a temporary folder for a chain year), else by the engine.
void ApplyOrder(TIBCQueryEx& q, const std::vector<size_t>& cols) {
    bool local = true;
    for (size_t c : cols) local = local && c < q.FieldCount() && TRowSet::Sortable(q.Rows().Columns()[c]);
    if (local) {
        q.SetLocalOrder(cols);
        return;
    }
    q.SetLocalOrder({});
    q.SetSQL(q.SQL() + "\norder by " + OrderList(cols));
    q.Prepare();
}

}  // namespace

void TExportSelection::prepareData() {
    qrDataExt.ClearSQL();
    const std::string final = qrData.FinalSQL();
    const size_t p = final.find("#BREAK#");
    FMultyQuery = p != std::string::npos;
    if (FMultyQuery) {
        qrData.SetSQL(final.substr(0, p));
        qrDataExt.SetSQL(final.substr(p + 8));
    }
    qrData.Prepare();
    const std::vector<size_t> order = OrderColumns();
    ApplyOrder(qrData, order);
    if (FMultyQuery) {
        qrDataExt.Prepare();
        ApplyOrder(qrDataExt, order);
    }
}

std::vector<size_t> TExportSelection::OrderColumns() {
    pugi::xml_node params = selnode::NodeByNameEx(FParamsNode, "ПараметрыВыгрузки");
    std::vector<std::string> names;
    for (pugi::xml_node g : selnode::Elements(selnode::NodeByName(params, "Группировка"))) names.push_back(g.name());
    if (names.empty()) {
        if (!FParams.TO_Meds) return {3, 4};
        names = {"ОбъектИД", "ДокИДПартии", "ДокИтог"};
    }
    std::vector<size_t> cols;
    for (const std::string& name : names) {
        std::optional<std::string> col = FindVarColumn ? FindVarColumn(name) : std::nullopt;
        if (!col) throw ELgxError("Не найден параметр :" + name);
        const std::string field = AnsiUpperCase(*col);
        TField* f = qrData.FindField(field);
        if (!f) throw ELgxError("Не найдено поле :" + field);
        cols.push_back(f->Index());
    }
    return cols;
}

std::string TExportSelection::GetOrderFldList() { return OrderList(OrderColumns()); }

int64_t TExportSelection::FillData() {
    auto period = [&](TIBCQueryEx& q) {
        q.ParamByName("B_Date").SetAsDate(FParams.B_Date);
        q.ParamByName("E_Date").SetAsDate(FParams.E_Date);
    };
    try {
        period(qrData);
        qrData.Open();
        if (!qrDataExt.FinalSQL().empty()) {
            period(qrDataExt);
            qrDataExt.Open();
            const size_t cols = qrData.FieldCount();
            for (qrDataExt.First(); !qrDataExt.Eof(); qrDataExt.Next()) {
                qrData.Append();
                for (size_t k = 0; k < cols && k < qrDataExt.FieldCount(); ++k)
                    qrData.Fields(k).SetValue(qrDataExt.Fields(k).AsValue());
                qrData.Post();
            }
        }
    } catch (...) {
        qrDataExt.Close();
        throw;
    }
    qrDataExt.Close();
    qrData.First();
    return int64_t(qrData.RecordCount());
}

void TExportSelection::SetQr(TIBCQueryEx& q, const std::vector<std::string>& lines) {
    try {
        q.ClearSQL();
        for (const std::string& l : lines) q.AddSQL(l);
        q.Prepare();
    } catch (const std::exception& e) {
        throw ELgxError("Ошибка подготовки запроса :  " + q.Name() + " " + e.what());
    }
}

void TExportSelection::ClearBuffSum() { FBuffSum.assign(kSummedColumns.size(), Decimal{0, 2}); }

void TExportSelection::AddTotalRec(TIBCQueryEx& q, int64_t LastLine) {
    q.SetRecNo(LastLine);
    std::vector<std::pair<size_t, Value>> values;
    for (size_t k = 0; k < q.FieldCount(); ++k)
        if (!IsLineColumn(q.Fields(k).FieldName())) values.emplace_back(k, q.Fields(k).AsValue());
    const bool AtEnd = LastLine >= int64_t(q.RecordCount());
    if (!AtEnd) {
        q.SetRecNo(LastLine + 1);
        q.Insert();
    } else {
        q.Append();
    }
    for (auto& [k, v] : values) q.Fields(k).SetValue(v);
    q.FieldByName("DOC_TOTAL").SetValue(Value(2));
    TField* withSums = q.FindField("DOC_TOTAL_SUM");
    if (withSums && !withSums->IsNull() && withSums->AsInteger() == 1)
        for (size_t s = 0; s < kSummedColumns.size(); ++s)
            if (TField* f = q.FindField(std::string(kSummedColumns[s]))) f->SetValue(Value(FBuffSum[s]));
    q.Post();
    ++FTotalCount;
    if (FProgress) FProgress(int(q.RecordCount()), FTotalCount, "100");
}

void TExportSelection::qrDataAfterOpen(TIBCQueryEx& q) {
    if (!FParams.TO_Meds) return;
    Log("Подготовка итоговых данных по операциям Документ=\"ДА\" ...");
    // One pass over all rows. Only lines of operations whose "Документ" is "ДА"
    // (DOC_TOTAL 1) take part, the rows of other operations are passed over and
    // never close a document: a document is the run of such lines with the same
    // operation and document id, whatever rows lie between them. Its total row
    // goes right after its last line.
    try {
        FTotalCount = 0;
        ClearBuffSum();
        TField& total = q.FieldByName("DOC_TOTAL");
        TField& withSums = q.FieldByName("DOC_TOTAL_SUM");
        TField& obj = q.FieldByName("OBJ_ID");
        TField& key = q.FieldByName("IDOC_ID");
        std::vector<TField*> summed;
        for (auto name : kSummedColumns) summed.push_back(q.FindField(std::string(name)));
        bool inDoc = false;
        Value lastObj, lastKey;
        int64_t lastLine = 0;  // RecNo of the open document's last line
        for (q.First(); !q.Eof(); q.Next()) {
            const bool docLine = !total.IsNull() && total.AsInteger() == 1;
            if (!docLine) continue;
            if (inDoc && (obj.AsValue() != lastObj || key.AsValue() != lastKey)) {
                const int64_t here = q.RecNo();
                AddTotalRec(q, lastLine);
                q.SetRecNo(here + 1);  // back to this row, past the inserted one
                ClearBuffSum();
                inDoc = false;
            }
            if (!inDoc) {
                inDoc = true;
                lastObj = obj.AsValue();
                lastKey = key.AsValue();
            }
            lastLine = q.RecNo();
            if (!withSums.IsNull() && withSums.AsInteger() == 1)
                for (size_t s = 0; s < summed.size(); ++s)
                    if (summed[s]) FBuffSum[s] = DecimalAdd(FBuffSum[s], Kopecks(*summed[s]));
        }
        if (inDoc) AddTotalRec(q, lastLine);
        Log(FTotalCount == 0 ? "   Не требуется. Пропущено" : "   Выполнено");
    } catch (...) {
        q.First();
        throw;
    }
    q.First();
}

}  // namespace lgx
