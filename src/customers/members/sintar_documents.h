// The documents TdmBuhSintar (13) and TdmBuhZelmar (18) export, one row per
// goods line of the closed documents of the period in the run's departments:
//   1, 11, 3, 13, 16  supplier receipts and returns, transfers, wholesale;
//   20                write-offs, except partial inventories (319);
//   95, 96            advance deposits and returns (receipts 40/47, 40/48);
//   97                sale receipts (40/40) that were not annulled;
//   98                cash returns: return receipts (40/42) of payment kind 1;
//   99                correction returns (write-off subtype 310).
// Amounts and quantities are magnitudes: DOCTYPE gives the direction.
#pragma once

#include <string_view>

namespace lgx {

// The DOCTYPE expression above, as a select list entry.
std::string_view SintarDocTypeColumn();
// From, where and order (documents, then lines) of the query; the document
// row's aliases: D documents, DI lines, I lots, MED goods, V vendors,
// P partners, PA parties, OP wholesale data, CT contracts, DEP departments,
// DOP document options, B payments, K cash registers.
std::string_view SintarDocumentsFrom();

}  // namespace lgx
