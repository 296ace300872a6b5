// TDetailQueries: the per-record detail values of the operations result set.
// Values a pattern may export that are not result columns (document comment,
// supplier payment dates, return reason, cash register, shift totals, gift
// card payments, totals of the incoming party or goods category behind a row,
// start-inventory product code) are read by small queries each time the
// result moves to another row, and kept as text in the export module's
// detail dictionaries, where the variable dictionary finds them by column name.
//
//   TDetailQueries det(&db, params, TDetailMaps::Of(*dmExportTypes, sel.FObjPayments), &trRead);
//   det.ClearDocMaps();                                  // at the start of the run
//   qrData.AfterScroll = [&](TIBCQueryEx& q) { if (!isExportDoc) det.AfterScroll(q); };
//
// Every statement is prepared once per run (once per payment filter for the
// receipt queries) and executed again with the values of the current row.
// DocVars is reloaded only when the row's DOC_ID changes (for rows without
// one, the day totals of receipts: when the operation, its code, register,
// department or day changes; queries keyed by a null id are not opened at
// all once their columns are known), InvoiceVars when the
// document or INVOICE_DOCID changes, CategoryVars when the document, CAT_ID
// or the operation code changes; LineVars on every row.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "infra/export_params.h"
#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"
#include "pattern/variable_dictionary.h"
#include "selection/detail_query.h"

namespace lgx {

class TdmExportTypes;

// The dictionaries the detail queries fill, and the receipt payment filters
// of the export objects (object number -> " and (BL.PAYMENT in (...)) ").
struct TDetailMaps {
    TStrDict& DocVars;
    TStrDict& InvoiceVars;
    TStrDict& CategoryVars;
    TStrDict& LineVars;
    const std::map<int, std::string>& ObjPayments;

    // The dictionaries of the export-support module with the given filters.
    static TDetailMaps Of(TdmExportTypes& et, const std::map<int, std::string>& objPayments);
};

class TDetailQueries {
public:
    // Queries read through trRead, or the connection's default transaction when null.
    TDetailQueries(TDbConnection* db, const TExpParams& params, TDetailMaps maps, TDbTransaction* trRead = nullptr);
    TDetailQueries(const TDetailQueries&) = delete;
    TDetailQueries& operator=(const TDetailQueries&) = delete;

    // The move of a pattern-driven export to a row: the document, invoice and
    // category values when ExtDocInfo is on, then the line values.
    void AfterScroll(TIBCQueryEx& qrData);
    // Document, invoice and category values of qrData's current row. Nothing
    // happens when the result has no DOCTYPE column.
    void PrepareDocParams(TIBCQueryEx& qrData);
    // Line values of qrData's current row.
    void PrepareLineParams(TIBCQueryEx& qrData);
    // Forgets the document, invoice and category values (start of a run).
    void ClearDocMaps();

    // The payment filter of export object objId, checked to be
    // " and (BL.PAYMENT in (<integers>)) "; empty when none is registered.
    // Any other text raises before it can reach a statement.
    std::string PaymentFilter(int objId) const;

    // The query of that name (qrDocParams ... qrGetExtCode); null when unknown.
    const TDetailQuery* Query(std::string_view name) const;

    // Document level.
    TDetailQuery qrDocParams;
    TDetailQuery qrSuplParams;
    TDetailQuery qrRetParams;
    TDetailQuery qrCorrectParams;
    TDetailQuery qrKKMParams;
    TDetailQuery qrGiftSum;
    TDetailQuery qrSmenParams;
    TDetailQuery qrOptRetParams;
    // Incoming party level.
    TDetailQuery qrDocInvoiceParams;
    TDetailQuery qrInventInvoiceParams;
    TDetailQuery qrBillInvoiceParams;
    TDetailQuery qrBillRetInvoiceParams;
    // Goods category level.
    TDetailQuery qrDocCatParams;
    TDetailQuery qrInventCatParams;
    TDetailQuery qrBillCatParams;
    // Line level.
    TDetailQuery qrGetExtCode;

private:
    void LoadDocLevel(TIBCQueryEx& row, int16_t code);
    // What the document values of a row without DOC_ID depend on.
    std::string NoDocumentKey(TIBCQueryEx& row, int16_t code) const;
    void LoadInvoiceLevel(TIBCQueryEx& row, int16_t code);
    void LoadCategoryLevel(TIBCQueryEx& row, int16_t code);
    // Parameters of the receipt queries: department, day, cash register (a
    // null register stays null and matches every register of the day).
    TDetailParams ReceiptParams(TIBCQueryEx& row) const;
    // The payment filter of the row's export object (OBJ_ID).
    std::string RowPaymentFilter(TIBCQueryEx& row) const;

    const TExpParams& FParams;
    TDetailMaps FMaps;
    std::vector<TDetailQuery*> all_;
    std::string FNoDocKey;  // the key of the loaded values when DocVars' DOC_ID is empty
};

}  // namespace lgx
