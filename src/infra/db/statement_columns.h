// What a prepared statement's metadata says about its inputs and its output
// columns, in the program's terms. Only the database layer's .cpp files
// include this header.
#pragma once

#include <vector>

#include "infra/db/db_statement.h"
#include "infra/db/fb_client.h"

namespace lgx {

// Failures stay in st (the caller checks it once after the calls).
std::vector<TSqlType> DescribeInputs(Firebird::IMessageMetadata* meta, fb::Status& st);
// Columns with their field types: NUMERIC/DECIMAL as fixed-point decimals,
// integer columns of a "...BOOLEAN..." domain as Boolean fields.
std::vector<TColumnDef> DescribeColumns(TDbConnection& conn, Firebird::IMessageMetadata* meta, fb::Status& st);

}  // namespace lgx
