// SQL templates of the operations query.
//
// Base templates: one per operation kind, each returning the same 97 columns
// (OBJ_ID ... AVANS_PAY_SUM20) so that any of them can be joined by UNION ALL.
// Wrapper templates: take a base sub-query in place of "&MAIN" as the derived
// table TOVD and add item, invoice or category columns after the 97.
// Fragments: the referenced-line select lists (R1-R4) and joins (J1, J2) that
// the item and invoice steps put into the wrappers.
//
// "&NAME" is a macro (text substituted before preparing), ":NAME" a bound
// parameter. The builder numbers the per-operation macros with the
// operation's index and puts the operation's department filter in place of
// "&DEPSTR" (query_builder.cpp, deps_filter.h).
#pragma once

#include <string_view>

namespace lgx::sqltpl {

// --- base templates ---
extern const std::string_view qrBase;         // goods-report lines of one document type
extern const std::string_view qrSYM;          // revaluation pair (types 2 and 12) in one row
extern const std::string_view qrSaleAvans;    // goods-report lines of advance subtypes 47/48
extern const std::string_view qrSaleSmen;     // retail sales per cash-register shift
extern const std::string_view qrSalePart;     // retail sales per day, register and supplier party
extern const std::string_view qrMovePart;     // transfers to other departments per party
extern const std::string_view qrSaleCorrect;  // sale corrections (write-off subtype 314)
extern const std::string_view qrInventDiff;   // inventory shortages or surpluses
extern const std::string_view qrGiftCards;    // gift card sales and payments

// --- wrapper templates ---
extern const std::string_view qrTO_Doc_Meds;
extern const std::string_view qrTO_EDoc_Meds;
extern const std::string_view qrTO_Bill_Meds;
extern const std::string_view qrTO_Bill_Ret_Meds;
extern const std::string_view qrTO_Doc_Invoice;
extern const std::string_view qrTO_Empty_Invoice;
extern const std::string_view qrTO_Bill_Invoice;
extern const std::string_view qrTO_Bill_Ret_Invoice;
extern const std::string_view qrTO_Doc_Category;
extern const std::string_view qrTO_Empty_Category;
extern const std::string_view qrTO_Bill_Category;

// --- fragments ---
extern const std::string_view R1;  // referenced-line columns, all null
extern const std::string_view R2;  // R1 with the referenced document id (D.REF_ID)
extern const std::string_view R3;  // recorded stock of an inventory line
extern const std::string_view R4;  // lines of the referenced document for the same goods
extern const std::string_view J1;  // join of the recorded stock of an inventory
extern const std::string_view J2;  // joins of the referenced document's lines
// The external goods code of item sub-queries that have no goods dictionary
// join, so that every item sub-query of a statement has the same columns.
extern const std::string_view EXT_CODE_NULL;
// The external goods code from the partner's goods dictionary (general item branch).
extern const std::string_view EXTDIC_FROM;
extern const std::string_view EXTDIC;

// Every template by its name, for iteration in checks and tests.
struct TNamedTemplate {
    std::string_view name;
    const std::string_view* sql;
};
extern const TNamedTemplate kBaseTemplates[9];
extern const TNamedTemplate kWrapperTemplates[11];

}  // namespace lgx::sqltpl
