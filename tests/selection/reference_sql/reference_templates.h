// The reference base templates by name, in the shape of sqltpl::kBaseTemplates.
#pragma once

#include "selection/sql_templates.h"
#include "docs_templates.h"
#include "gift_templates.h"
#include "reports_templates.h"

namespace lgx::reference_sql {

inline const sqltpl::TNamedTemplate kBaseTemplates[9] = {
    {"qrBase", &qrBase},         {"qrSYM", &qrSYM},           {"qrSaleAvans", &qrSaleAvans},
    {"qrSaleSmen", &qrSaleSmen}, {"qrSalePart", &qrSalePart}, {"qrMovePart", &qrMovePart},
    {"qrSaleCorrect", &qrSaleCorrect}, {"qrInventDiff", &qrInventDiff}, {"qrGiftCards", &qrGiftCards},
};

}  // namespace lgx::reference_sql
