/*
 * Keeps the detail dictionaries in step with the current result row, running a query only where a
 * stored key no longer fits. A move goes from AfterScroll to the document step, then by operation
 * code to the party and category steps, and last to the line step. The dictionaries double as the
 * cache: the ids kept in them tell what is loaded, so a loader stores its key first and erases it
 * when a query throws. A new document clears the party and category dictionaries as well, so the
 * document step has to run before those two.
 */
#include "selection/detail_queries.h"

#include <algorithm>
#include <initializer_list>

#include "infra/db/field.h"
#include "infra/errors.h"
#include "pattern/export_types.h"
#include "selection/detail_queries_sql.h"
#include "selection/int_list.h"

namespace lgx {
namespace {

bool OneOf(int16_t code, std::initializer_list<int16_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// An id column of the row as a parameter value; a null id stays null, so it
// matches no row instead of a row whose id happens to be 0.
Value IdOf(TIBCQueryEx& row, const char* column) {
    TField& f = row.FieldByName(column);
    return f.IsNull() ? Value() : Value(f.AsInteger());
}

// A null date stays a null parameter, as a null id does in IdOf.
Value DateTimeOf(TIBCQueryEx& row, const char* column) {
    TField& f = row.FieldByName(column);
    return f.IsNull() ? Value() : Value(f.AsDateTime());
}

std::string TextOf(TIBCQueryEx& row, const char* column) { return row.FieldByName(column).AsString(); }

// The stored key of a dictionary matches the row's value (an empty key never does).
bool SameKey(const TStrDict& dict, std::string_view key, const std::string& value) {
    auto it = dict.find(key);
    return it != dict.end() && !it->second.empty() && it->second == value;
}

// Loads q keyed by one id. A null id matches no row ("= :KEY" never holds),
// so the query is not opened for it once its columns are known.
void LoadById(TDetailQuery& q, TStrDict& dict, const char* param, const Value& id) {
    if (id.isNull()) q.LoadNoRowInto(dict, {{param, id}});
    else q.LoadInto(dict, {{param, id}});
}

// PaymentFilter compares this frame byte for byte, blanks included, so it has to change together
// with the text that is registered for the export objects.
const std::string kPayPrefix = " and (BL.PAYMENT in (";
const std::string kPaySuffix = ")) ";

}  // namespace

// The result holds references, so et and objPayments must outlive it. The four dictionaries have
// one type: swapping two of them here would still compile, and values would land under the wrong
// level.
TDetailMaps TDetailMaps::Of(TdmExportTypes& et, const std::map<int, std::string>& objPayments) {
    return TDetailMaps{et.DocVars, et.InvoiceVars, et.CategoryVars, et.LineVars, objPayments};
}

// The third argument of a query is the name of the &-macro in its statement, and the two must
// agree. params is kept by reference and must outlive this object.
TDetailQueries::TDetailQueries(TDbConnection* db, const TExpParams& params, TDetailMaps maps, TDbTransaction* trRead)
    : qrDocParams("qrDocParams", detailsql::DocParams()),
      qrSuplParams("qrSuplParams", detailsql::SuplParams()),
      qrRetParams("qrRetParams", detailsql::RetParams()),
      qrCorrectParams("qrCorrectParams", detailsql::CorrectParams()),
      qrKKMParams("qrKKMParams", detailsql::KKMParams()),
      qrGiftSum("qrGiftSum", detailsql::GiftSum()),
      qrSmenParams("qrSmenParams", detailsql::SmenParams()),
      qrOptRetParams("qrOptRetParams", detailsql::OptRetParams()),
      qrDocInvoiceParams("qrDocInvoiceParams", detailsql::DocInvoiceParams()),
      qrInventInvoiceParams("qrInventInvoiceParams", detailsql::InventInvoiceParams()),
      qrBillInvoiceParams("qrBillInvoiceParams", detailsql::BillInvoiceParams(), "BL_PAYMENTSSTR"),
      qrBillRetInvoiceParams("qrBillRetInvoiceParams", detailsql::BillRetInvoiceParams(), "BL_PAYMENTSSTR"),
      qrDocCatParams("qrDocCatParams", detailsql::DocCatParams()),
      qrInventCatParams("qrInventCatParams", detailsql::InventCatParams(), "REF_WHERE"),
      qrBillCatParams("qrBillCatParams", detailsql::BillCatParams(), "BL_PAYMENTSSTR"),
      qrGetExtCode("qrGetExtCode", detailsql::GetExtCode()),
      FParams(params),
      FMaps(maps) {
    // Attach and Query both work from this list; a query left out of it would get no connection
    // and could not be found by name. It holds pointers to members, which is one reason the class
    // cannot be copied.
    all_ = {&qrDocParams,        &qrSuplParams,          &qrRetParams,         &qrCorrectParams,
            &qrKKMParams,        &qrGiftSum,             &qrSmenParams,        &qrOptRetParams,
            &qrDocInvoiceParams, &qrInventInvoiceParams, &qrBillInvoiceParams, &qrBillRetInvoiceParams,
            &qrDocCatParams,     &qrInventCatParams,     &qrBillCatParams,     &qrGetExtCode};
    for (TDetailQuery* q : all_) q->Attach(db, trRead);
}

const TDetailQuery* TDetailQueries::Query(std::string_view name) const {
    for (const TDetailQuery* q : all_)
        if (q->Name() == name) return q;
    return nullptr;
}

// LineVars is left out because PrepareLineParams clears it itself. FNoDocKey may keep its old
// value: without a DOC_ID entry in DocVars the key alone does not count as loaded.
void TDetailQueries::ClearDocMaps() {
    FMaps.DocVars.clear();
    FMaps.InvoiceVars.clear();
    FMaps.CategoryVars.clear();
}

void TDetailQueries::AfterScroll(TIBCQueryEx& qrData) {
    if (FParams.ExtDocInfo) PrepareDocParams(qrData);
    PrepareLineParams(qrData);
}

std::string TDetailQueries::PaymentFilter(int objId) const {
    auto it = FMaps.ObjPayments.find(objId);
    if (it == FMaps.ObjPayments.end() || it->second.empty()) return {};
    const std::string& f = it->second;
    // The length test comes first in effect: it keeps the subtraction below from wrapping and
    // refuses an empty list. The frame takes 21 + 3 characters, so " and (BL.PAYMENT in (1,2)) "
    // with its 27 passes "1,2" on to IsIntList, while the same text with nothing in the list has
    // 24 and raises.
    const bool framed = f.size() > kPayPrefix.size() + kPaySuffix.size() && f.starts_with(kPayPrefix) &&
                        f.ends_with(kPaySuffix);
    if (!framed ||
        !IsIntList(std::string_view(f).substr(kPayPrefix.size(), f.size() - kPayPrefix.size() - kPaySuffix.size())))
        throw ELgxError("Недопустимый фильтр оплат операции " + std::to_string(objId) + " : \"" + f + "\"");
    return f;
}

// A null OBJ_ID gives the same empty text as an object with no registered filter.
std::string TDetailQueries::RowPaymentFilter(TIBCQueryEx& row) const {
    TField& obj = row.FieldByName("OBJ_ID");
    return obj.IsNull() ? std::string() : PaymentFilter(static_cast<int>(obj.AsInteger()));
}

void TDetailQueries::PrepareDocParams(TIBCQueryEx& row) {
    TField* type = row.FindField("DOCTYPE");
    if (!type) return;
    const auto code = static_cast<int16_t>(type->AsInteger());

    const std::string docId = TextOf(row, "DOC_ID");
    // Rows without a document (the day totals of receipts) get their values
    // from the operation, its code, the register, the department and the day
    // alone: they load again only when one of those changes.
    const std::string noDocKey = docId.empty() ? NoDocumentKey(row, code) : std::string();
    auto stored = FMaps.DocVars.find("DOC_ID");
    // For a row without a document the DOC_ID entry must exist and be empty, and the key must
    // match too. Coming from document 5 the entry is "5", so the values load again even if the key
    // equals the one from before that document.
    const bool loaded = docId.empty() ? stored != FMaps.DocVars.end() && stored->second.empty() && noDocKey == FNoDocKey
                                      : SameKey(FMaps.DocVars, "DOC_ID", docId);
    if (!loaded) {
        ClearDocMaps();
        DictAdd(FMaps.DocVars, "DOC_ID", docId);
        try {
            LoadDocLevel(row, code);
        } catch (...) {
            // A half-loaded document must not pass for a loaded one.
            FMaps.DocVars.erase("DOC_ID");
            throw;
        }
        // Set after a successful load. For a row with a document it becomes empty, which no real
        // key can equal, since a key always contains its separators.
        FNoDocKey = noDocKey;
    }
    // The two lists differ on purpose of the queries behind them: 93 and 94 have party values but
    // no category values, while 1, 2, 3, 6, 19 and 72 have category values but no party values.
    if (FParams.ExpenseInvoice && OneOf(code, {11, 12, 13, 16, 20, 71, 93, 94, 97, 98, 99})) LoadInvoiceLevel(row, code);
    if (FParams.DetailCat && OneOf(code, {1, 2, 3, 6, 11, 12, 13, 16, 19, 20, 71, 72, 97, 98, 99}))
        LoadCategoryLevel(row, code);
}

// The separators keep neighbouring values apart: register 1 with department 23 gives "1|23",
// register 12 with department 3 gives "12|3".
std::string TDetailQueries::NoDocumentKey(TIBCQueryEx& row, int16_t code) const {
    // The operation (OBJ_ID) too: its payment filter shapes the receipt
    // party and category values, which a new key clears with the document's.
    return std::to_string(code) + "|" + TextOf(row, "OBJ_ID") + "|" + TextOf(row, "KKM_ID") + "|" +
           TextOf(row, "DEP_ID") + "|" + TextOf(row, "DOCDATE");
}

// Adds to DocVars, which the caller has just cleared; the comment query runs for all codes, the
// others by code. A code can match several tests: 97 reads the register and, with GiftCardSep on,
// the gift card sums.
void TDetailQueries::LoadDocLevel(TIBCQueryEx& row, int16_t code) {
    TStrDict& doc = FMaps.DocVars;
    const Value docId = IdOf(row, "DOC_ID");
    LoadById(qrDocParams, doc, "DOC_ID", docId);
    if (code == 1) LoadById(qrSuplParams, doc, "DOC_ID", docId);
    if (code == 11) LoadById(qrRetParams, doc, "DOC_ID", docId);
    if (code == 20) LoadById(qrCorrectParams, doc, "DOC_ID", docId);
    if (OneOf(code, {91, 93, 94, 95, 96, 97, 98, 99, -1, -2})) LoadById(qrKKMParams, doc, "KKM_ID", IdOf(row, "KKM_ID"));
    // These sums cover the department's day as a whole; the row's register is no parameter of the
    // query.
    if (FParams.GiftCardSep && OneOf(code, {91, 97, 98, 99}))
        qrGiftSum.LoadInto(doc, {{"DEP_ID", IdOf(row, "DEP_ID")}, {"P_DATE", DateTimeOf(row, "DOCDATE")}});
    // A shift row carries the shift id in DOC_ID.
    if (code == -1) LoadById(qrSmenParams, doc, "SMEN_ID", docId);
    if (code == 6) LoadById(qrOptRetParams, doc, "DOC_ID", docId);
}

// The statements compare DEP_ID and DOCDATE with "=", so a null there matches no receipt; KKM_ID
// alone goes through a coalesce.
TDetailParams TDetailQueries::ReceiptParams(TIBCQueryEx& row) const {
    return {{"DEP_ID", IdOf(row, "DEP_ID")},
            {"DOCDATE", DateTimeOf(row, "DOCDATE")},
            {"KKM_ID", row.FieldByName("KKM_ID").AsValue()}};
}

void TDetailQueries::LoadInvoiceLevel(TIBCQueryEx& row, int16_t code) {
    TStrDict& inv = FMaps.InvoiceVars;
    const std::string invoiceId = TextOf(row, "INVOICE_DOCID");
    // The party id is enough as a key because a change of document has already cleared this
    // dictionary. An empty id never matches, so such a row clears and loads again at each call.
    if (SameKey(inv, "INVOICE_DOCID", invoiceId)) return;
    inv.clear();
    DictAdd(inv, "INVOICE_DOCID", invoiceId);
    try {
        if (OneOf(code, {11, 12, 13, 16, 20}) || code == 71) {
            TDetailQuery& q = code == 71 ? qrInventInvoiceParams : qrDocInvoiceParams;
            q.LoadInto(inv, {{"DOC_ID", IdOf(row, "DOC_ID")}, {"INVOICE_DOCID", IdOf(row, "INVOICE_DOCID")}});
        } else {
            // Codes 93 and 94 read the return receipts (SUBTYPE 40 is replaced by 42 in the
            // statement); 97, 98 and 99 read the sales.
            TDetailQuery& q = OneOf(code, {93, 94}) ? qrBillRetInvoiceParams : qrBillInvoiceParams;
            const std::string filter = RowPaymentFilter(row);
            TDetailParams p = ReceiptParams(row);
            p.emplace_back("INVOICE_DOCID", IdOf(row, "INVOICE_DOCID"));
            q.LoadInto(inv, p, filter);
        }
    } catch (...) {
        // Values already written may remain, but without the key the next call clears them before
        // it loads.
        inv.erase("INVOICE_DOCID");
        throw;
    }
}

void TDetailQueries::LoadCategoryLevel(TIBCQueryEx& row, int16_t code) {
    TStrDict& cat = FMaps.CategoryVars;
    const std::string catId = TextOf(row, "CAT_ID");
    const std::string codeText = std::to_string(code);
    // The code is part of the key because 19, 71 and 72 put different conditions into one
    // statement, so equal category ids need not mean equal totals.
    if (SameKey(cat, "CAT_ID", catId) && SameKey(cat, "DOCTYPE", codeText)) return;
    cat.clear();
    DictAdd(cat, "CAT_ID", catId);
    DictAdd(cat, "DOCTYPE", codeText);
    try {
        if (OneOf(code, {19, 71, 72})) {
            // The text continues the statement's where clause, hence the leading " and". With
            // DI_REF.QTTY 10 and DI.QTTY 7 a line counts for code 71, with 7 and 10 for code 72;
            // code 19 takes both.
            const char* where = code == 71 ? " and DI_REF.QTTY>DI.QTTY" : code == 72 ? " and DI_REF.QTTY<DI.QTTY" : "";
            qrInventCatParams.LoadInto(cat, {{"DOC_ID", IdOf(row, "DOC_ID")}, {"CAT_ID", IdOf(row, "CAT_ID")}}, where);
        } else if (OneOf(code, {97, 98, 99})) {
            const std::string filter = RowPaymentFilter(row);
            TDetailParams p = ReceiptParams(row);
            p.emplace_back("CAT_ID", IdOf(row, "CAT_ID"));
            qrBillCatParams.LoadInto(cat, p, filter);
        } else {
            qrDocCatParams.LoadInto(cat, {{"DOC_ID", IdOf(row, "DOC_ID")}, {"CAT_ID", IdOf(row, "CAT_ID")}});
        }
    } catch (...) {
        // Erasing one of the two keys is enough, since both must match for the values to be
        // reused.
        cat.erase("CAT_ID");
        throw;
    }
}

void TDetailQueries::PrepareLineParams(TIBCQueryEx& row) {
    // Cleared before the switches are tested, so that the product code of the previous row cannot
    // remain when no query runs.
    FMaps.LineVars.clear();
    if (FParams.SInventExtCode == -1000 || !FParams.TO_Meds) return;
    qrGetExtCode.LoadInto(FMaps.LineVars,
                          {{"CODETYPE", Value(static_cast<int64_t>(FParams.SInventExtCode))}, {"MED_ID", IdOf(row, "MED_ID")}});
}

}  // namespace lgx
