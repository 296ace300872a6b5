// TdmBuhRadvik (export code 19): the period's goods movements summed per node,
// goods, VAT rate, date, invoice, supplier, party, document type, subtype and
// direction (and, for sale receipts, payment kind, shift and cash register),
// as one worksheet of an .xlsx workbook named
//   node id + "_" + node name + "_" + start "dd.mm.yyyy" + "-" + end "dd.mm.yyyy" + ".xlsx".
//
// The settings come from the pattern's free settings ("Прочие"): the sheet's
// header row, first column and name, the document types to export and the
// supplier text shown for transfers between nodes. A transfer (3 in, 13 out)
// whose other department belongs to another node is shown as a supplier
// receipt (1) or a wholesale release (16), with the document id as invoice and
// party and that supplier text. Amounts keep the direction of the movement:
// positive into the department, negative out of it.
#include <map>

#include "customers/customer_module.h"
#include "customers/members/members.h"
#include "writers/xlsx/xlsx_sheet_writer.h"
#include "infra/db/close_on_exit.h"
#include "infra/errors.h"
#include "infra/format.h"
#include "infra/text_utils.h"
#include "infra/utils.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "writers/xls/sheet_name.h"

namespace lgx {

namespace {

// Lines of closed documents counted in a current goods report, summed.
// DOCFILTER and SALEDOCFILTER open the WHERE of the two branches; both end
// with "and ".
const std::string_view kSql = R"SQL(select
  R.NODE_ID, R.NODE_NAME, R.MED_ID, R.MED_NAME, R.VENDOR_NAME,
  sum(R.QTTY) as SQTTY,
  sum(R.SSUM) as SSUM,
  sum(R.SALLSUM) as SALLSUM,
  sum(R.SNDSSUM) as SNDSSUM,
  sum(R.RSUM) as RSUM,
  sum(R.ASUM) as ASUM,
  sum(R.DISCSUM) as DISCSUM,
  R.NDS, R.DOCDATE, R.INVOICE_NUM, R.SUPPLYER_NAME, R.PART_ID, R.DOCTYPE, R.SUBTYPE_NAME, R.SUBTYPE,
  R.ZNAK, R.DNODE_ID, R.PAYTYPE, R.SMENNUM, R.ZKKM
from (
select
  DEP.NODE_ID, N.NODE_NAME, MED.MED_ID, MED.MED_NAME, V.VENDOR_NAME,
  DI.FLOATQTTY as QTTY, DI.SSUM, DI.SALLSUM, DI.SNDSSUM, DI.RSUM, DI.ASUM, DI.DISCSUM, DI.NDS, D.DOCDATE,
  cast(iif(D.DOCTYPE in (3, 13) and PD.NODE_ID <> DEP.NODE_ID, D.DOC_ID, PT.INVOICE_NUM) as varchar(20))
    as INVOICE_NUM,
  cast(iif(D.DOCTYPE in (3, 13) and PD.NODE_ID <> DEP.NODE_ID, cast(:PARTNER3 as varchar(250)), SP.PARTNER_NAME)
    as varchar(250)) as SUPPLYER_NAME,
  cast(iif(D.DOCTYPE in (3, 13) and PD.NODE_ID <> DEP.NODE_ID, D.DOC_ID, I.PART_ID) as bigint) as PART_ID,
  cast(iif(D.DOCTYPE in (3, 13) and PD.NODE_ID <> DEP.NODE_ID, iif(D.DOCTYPE = 3, 1, 16), D.DOCTYPE) as smallint)
    as DOCTYPE,
  ST.LABEL as SUBTYPE_NAME, D.SUBTYPE, DI.ZNAK, DEP.NODE_ID as DNODE_ID,
  cast(null as smallint) as PAYTYPE, cast(null as integer) as SMENNUM, cast(null as integer) as ZKKM
from DOCS D
  join DEPARTMENT DEP on DEP.DEP_ID = D.DEP_ID
  left join NODES N on N.NODE_ID = DEP.NODE_ID
  join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  join ITEMS I on I.IID = DI.IID
  join MEDICINE MED on MED.MED_ID = I.MED_ID
  left join VENDOR V on V.VENDOR_ID = MED.VENDOR_ID
  left join PARTIES PT on PT.PART_ID = I.PART_ID
  left join PARTNERS SP on SP.PARTNER_ID = PT.PARTNER_ID
  left join PARTNERS DP on DP.PARTNER_ID = D.PARTNER_ID and DP.PARTNERTYPE = 1
  left join DEPARTMENT PD on PD.DEP_ID = DP.PARTNER_ID
  left join DOCTYPES ST on ST.DOCTYPE = D.SUBTYPE
where &DOCFILTER D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2 and D.TOV_STATE = 1
  &SDEPS &SMEDKINDS
union all
select
  DEP.NODE_ID, N.NODE_NAME, MED.MED_ID, MED.MED_NAME, V.VENDOR_NAME,
  DI.FLOATQTTY, DI.SSUM, DI.SALLSUM, DI.SNDSSUM, DI.RSUM, DI.ASUM, DI.DISCSUM, DI.NDS, D.DOCDATE,
  PT.INVOICE_NUM, SP.PARTNER_NAME, I.PART_ID, D.DOCTYPE,
  ST.LABEL, D.SUBTYPE, DI.ZNAK, DEP.NODE_ID,
  BL.PAYMENT, KS.SMENNO, K.KKMNO
from DOCS D
  join DEPARTMENT DEP on DEP.DEP_ID = D.DEP_ID
  left join NODES N on N.NODE_ID = DEP.NODE_ID
  join BILLS BL on BL.DOC_ID = D.DOC_ID
  join KM_SMEN KS on KS.SMEN_ID = BL.SMEN_ID
  join KKMS K on K.KKM_ID = KS.KKM_ID
  join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  join ITEMS I on I.IID = DI.IID
  join MEDICINE MED on MED.MED_ID = I.MED_ID
  left join VENDOR V on V.VENDOR_ID = MED.VENDOR_ID
  left join PARTIES PT on PT.PART_ID = I.PART_ID
  left join PARTNERS SP on SP.PARTNER_ID = PT.PARTNER_ID
  left join DOCTYPES ST on ST.DOCTYPE = D.SUBTYPE
where &SALEDOCFILTER D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2 and D.TOV_STATE = 1
  &SDEPS &SMEDKINDS &SKKM_EXCLUDE
) R
group by R.NODE_ID, R.NODE_NAME, R.MED_ID, R.MED_NAME, R.VENDOR_NAME, R.NDS, R.DOCDATE, R.INVOICE_NUM,
  R.SUPPLYER_NAME, R.PART_ID, R.DOCTYPE, R.SUBTYPE_NAME, R.SUBTYPE, R.ZNAK, R.DNODE_ID, R.PAYTYPE, R.SMENNUM,
  R.ZKKM
order by R.DOCTYPE, R.DOCDATE, R.DNODE_ID, R.MED_ID, R.PART_ID, R.INVOICE_NUM, R.SUBTYPE, R.ZNAK, R.PAYTYPE,
  R.ZKKM, R.SMENNUM, R.NDS)SQL";

// The document types of the first branch, in the order of their settings.
struct DocFlag {
    const char* setting;
    int docType;
};
constexpr DocFlag kDocFlags[] = {
    {"Документы_ПриходОтПоставщика", 1},        {"Документы_ВозвратПоставщику", 11},
    {"Документы_ИзъятиеНаПереоценку", 12},      {"Документы_ПоступлениеПослеПереоценки", 2},
    {"Документы_ПередачаВДругойОтдел", 13},     {"Документы_ПоступлениеИзДругогОтдела", 3},
    {"Документы_ОптовыйОтпуск", 16},            {"Документы_СписаниеТовара", 20},
};
constexpr const char* kSaleFlag = "Документы_ПродажаПокупателю";

// Headers and formats (in the pattern's Russian format language) of the
// exported columns; the query's NODE_ID and NODE_NAME only name the file.
struct ColumnLabel {
    const char* column;
    const char* header;
    const char* format;
};
constexpr ColumnLabel kColumns[] = {
    {"MED_ID", "Код товара", ""},
    {"MED_NAME", "Название товара", ""},
    {"VENDOR_NAME", "Название производителя", ""},
    {"SQTTY", "Кол-во товара", "0,000"},
    {"SSUM", "Сумма закупки без НДС", "0,0000"},
    {"SALLSUM", "Сумма закупки с НДС", "0,0000"},
    {"SNDSSUM", "Сумма НДС по закупке", "0,0000"},
    {"RSUM", "Сумма розничная", "0,00"},
    {"ASUM", "Сумма розничная с учетом скидки", "0,00"},
    {"DISCSUM", "Сумма скидки", "0,00"},
    {"NDS", "Ставка НДС", ""},
    {"DOCDATE", "Дата документа", "ДД.ММ.ГГГГ"},
    {"INVOICE_NUM", "Номер накладной", ""},
    {"SUPPLYER_NAME", "Поставщик", ""},
    {"PART_ID", "Партия", ""},
    {"DOCTYPE", "Тип документа", ""},
    {"SUBTYPE_NAME", "Подтип документа", ""},
    {"SUBTYPE", "ИД Подтипа", ""},
    {"ZNAK", "Знак", ""},
    {"DNODE_ID", "Узел", ""},
    {"PAYTYPE", "Вид оплаты", ""},
    {"SMENNUM", "Номер смены", ""},
    {"ZKKM", "Номер ККМ", ""},
};

// Above this many cells the workbook may pass 4 GB and is written with ZIP64.
constexpr uint64_t kLargeWorkbookCells = 40'000'000;

// The member's run on the shared module skeleton; its settings are the
// pattern's free settings (FFreeVars).
class TdmBuhRadvik final : public TCustomerModule {
protected:
    std::string_view SqlText() const override { return kSql; }
    void DoExportInt() override;

private:
    const std::string* Setting(const std::string& name) const;
    std::string Required(const std::string& name, const std::string& message) const;
    bool FlagOn(const char* name) const;
    std::string DocFilter() const;
    std::string SaleDocFilter() const;
    std::string FileNameOf(TIBCQueryEx& q) const;
    // row: the data row, from 1.
    void Fill(TIBCQueryEx& q, TXlsxSheetWriter& sheet, const std::vector<TField*>& fields, int64_t row);

    TTextEncoder cells_{CodePage::Utf8};  // the run's encoder for the text cells
};

const std::string* TdmBuhRadvik::Setting(const std::string& name) const {
    auto it = FFreeVars.find(name);
    return it == FFreeVars.end() ? nullptr : &it->second;
}

// A setting that must be given; an empty value counts as missing.
std::string TdmBuhRadvik::Required(const std::string& name, const std::string& message) const {
    const std::string* v = Setting(name);
    if (!v || Trim(*v).empty()) throw ELgxError(message);
    return *v;
}

bool TdmBuhRadvik::FlagOn(const char* name) const {
    const std::string* v = Setting(name);
    return v && AnsiUpperCase(Trim(*v)) == "ДА";
}

// Built from our own fragments and type codes only; the settings' texts never
// reach the SQL.
std::string TdmBuhRadvik::DocFilter() const {
    std::string list;
    for (const DocFlag& f : kDocFlags) {
        if (!FlagOn(f.setting)) continue;
        if (!list.empty()) list += ",";
        list += std::to_string(f.docType);
    }
    if (list.empty()) return "D.DOCTYPE =-1 and ";
    return "D.DOCTYPE in (" + list + ") and ";
}

std::string TdmBuhRadvik::SaleDocFilter() const {
    return FlagOn(kSaleFlag) ? "D.DOCTYPE =40 and " : "D.DOCTYPE = -1 and ";
}

// Characters a Windows file name cannot hold become "_".
std::string FileSafe(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    return out;
}

std::string TdmBuhRadvik::FileNameOf(TIBCQueryEx& q) const {
    return FileSafe(q.FBN("NODE_ID").AsString() + "_" + q.FBN("NODE_NAME").AsString() + "_" +
                    StartText("dd.mm.yyyy") + "-" + EndText("dd.mm.yyyy") + ".xlsx");
}

void TdmBuhRadvik::Fill(TIBCQueryEx& q, TXlsxSheetWriter& sheet, const std::vector<TField*>& fields, int64_t row) {
    sheet.BeginRow();
    for (size_t i = 0; i < fields.size(); ++i) {
        const TField& f = *fields[i];
        if (f.IsNull()) {
            sheet.SetEmpty(i);
            continue;
        }
        switch (f.DataType()) {
            case TFieldType::ftString:
            case TFieldType::ftMemo: sheet.SetText(i, cells_.Encode(f.AsString(), {f.FieldName(), row})); break;
            case TFieldType::ftFloat: sheet.SetNumber(i, f.AsFloat()); break;
            case TFieldType::ftFMTBcd: sheet.SetNumber(i, DecimalToDouble(f.AsDecimal())); break;
            case TFieldType::ftSmallint:
            case TFieldType::ftInteger:
            case TFieldType::ftLargeint: sheet.SetInteger(i, f.AsInteger()); break;
            case TFieldType::ftDate:
            case TFieldType::ftDateTime: sheet.SetDate(i, f.AsDateTime()); break;
            default: sheet.SetEmpty(i); break;
        }
    }
    sheet.EndRow();
}

void TdmBuhRadvik::DoExportInt() {
    // 1. The sheet's settings, each required.
    const std::string rowText =
        Required("Лист_ПерваяСтрокаДанных", "Ошибка конфигурации не указан параметр : Лист_ПерваяСтрокаДанных");
    const std::string colText =
        Required("Лист_ПерваяКолонкаДанных", "Ошибка конфигурации не указан параметр : Лист_ПерваяКолонкаДанных");
    const std::string sheetName =
        Required("Лист_НазваниеЛиста", "Ошибка конфигурации не указан параметр : НазваниеЛиста");
    const int headerRow = static_cast<int>(StrToInt(Trim(rowText)));
    const int firstColumn = static_cast<int>(StrToInt(Trim(colText)));
    xls::CheckSheetName(sheetName);

    // 2. The filters and the supplier of transfers between nodes.
    TIBCQueryEx& q = Query();
    TCloseOnExit<TIBCQueryEx> closeQuery(q);
    q.SetMacro("DOCFILTER", DocFilter());
    q.SetMacro("SALEDOCFILTER", SaleDocFilter());
    const std::string partner3 =
        Required("Переброска_Поставщик", "В схеме Не указан поставщик для документов Переброски");
    q.ParamByName("PARTNER3").SetValue(Value(partner3));
    q.Open();

    if (q.IsEmpty()) {
        q.Close();
        // This layout's importer needs a workbook: an empty period fails.
        FOutcome = ExportOutcome::Failure(outcome_step::kSelection, "Ошибка :" + std::string(kNoDataResult),
                                          TOutcomeClass::NoData);
        return;
    }

    // 3. The exported columns in query order, labelled.
    std::vector<TField*> fields;
    std::vector<xls::TableColumn> columns;
    for (size_t i = 0; i < q.FieldCount(); ++i) {
        TField& f = q.Fields(i);
        if (f.FieldName() == "NODE_ID" || f.FieldName() == "NODE_NAME") continue;
        const ColumnLabel* label = nullptr;
        for (const ColumnLabel& l : kColumns)
            if (f.FieldName() == l.column) label = &l;
        fields.push_back(&f);
        columns.push_back(label ? xls::TableColumn::FromPattern(label->header, label->format)
                                : xls::TableColumn::FromPattern(f.FieldName(), ""));
    }

    q.First();
    cells_ = FEncoder.WithPage(CodePage::Utf8);
    const std::string name = FileNameOf(q);
    const std::string path = FreshTempFile(name);
    const int64_t total = static_cast<int64_t>(q.RecordCount());
    int64_t count = 0;
    try {
        TXlsxSheetWriter sheet(path, TempDir(), sheetName, headerRow, firstColumn, std::move(columns),
                               static_cast<uint64_t>(total) * fields.size() > kLargeWorkbookCells);
        for (; !q.Eof(); q.Next()) {
            try {
                Fill(q, sheet, fields, count + 1);
            } catch (const std::exception& e) {
                // The row at fault, named by its document type, date, party and goods.
                const std::string message = e.what();
                if (message.find("прервано пользователем") != std::string::npos) throw;
                throw ELgxError(" Строка Doctype=" + q.FBN("DOCTYPE").AsString() + " DocDate=" +
                                q.FBN("DOCDATE").AsString() + " PART_ID=" + q.FBN("PART_ID").AsString() +
                                " MED_ID=" + q.FBN("MED_ID").AsString() + " : " + message);
            }
            ++count;
            Progress(total, count);
        }
        sheet.Close();
    } catch (...) {
        if (FileExists(path)) OsDeleteFile(path);  // a half-written workbook is not kept
        throw;
    }
    q.Close();

    Exported(count, CopyToOutput(path, name));
}

}  // namespace

std::unique_ptr<TCustomerExporter> CreateBuhRadvik() { return std::make_unique<TdmBuhRadvik>(); }

}  // namespace lgx
