/*
 * Turns each child element of the operations node into a table field definition plus its key flag,
 * in document order. ReadField reads and checks one element and throws on a fault;
 * ReadDbfFieldDefs catches that per element and passes it to diag, so the loop goes on unless the
 * report itself throws.
 */
#include "writers/dbf_field_defs.h"

#include "infra/errors.h"
#include "infra/format.h"
#include "pattern/expr/value_format.h"

namespace lgx {

namespace {

// A required integer attribute of a field.
int IntAttr(TXmlNode node, std::string_view name) {
    node.AttrByNameEx(name);
    return node.ReadAttrIntDef(name, 0);
}

TDbfPatternField ReadField(TXmlNode f, int level) {
    TDbfPatternField field;
    const std::string fname = f.AttrByNameEx("FNAME");
    const std::string ftype = f.AttrByNameEx("FTYPE");
    const TFldTypeRec type = GetFieldTypeByString(ftype);
    if (type.FieldType == FldDataType::None) throw ELgxError("Неизвестный тип поля " + fname);
    if (!DbfLevelAllowsType(level, type.DbfType))
        throw ELgxError("Недопустимый тип поля для выбранной версии DBF : " + ftype);
    // Length 1 stays for Smallint alone, whose FSIZE is not read. FPRECISION is read for BCD only,
    // so the other types get 0 decimals.
    int length = 1, decimals = 0;
    if (type.FieldType != FldDataType::Smallint) length = IntAttr(f, "FSIZE");
    if (type.FieldType == FldDataType::BCD) decimals = IntAttr(f, "FPRECISION");
    field.def = TDbfFieldDef{fname, type.DbfType, length, decimals};
    field.key = IntAttr(f, "FKEY") == 1;
    return field;
}

}  // namespace

std::vector<TDbfPatternField> ReadDbfFieldDefs(TXmlNode fileOps, int level, TDiagnostics& diag) {
    std::vector<TDbfPatternField> fields;
    int number = 0;
    for (TXmlNode f : fileOps.Elements()) {
        // Counted before the read, so a faulty element uses up its number: if the second fails,
        // the next is still 3.
        ++number;
        try {
            fields.push_back(ReadField(f, level));
        } catch (const std::exception& e) {
            // A field without a name is named by its number among the fields.
            std::string name = f.ReadAttrStrDef("FNAME", "");
            if (name.empty()) name = "#" + std::to_string(number);
            diag.ReportCaught({fileOps.Name(), name, 0, 0, e.what()});
        }
    }
    return fields;
}

}  // namespace lgx
