// The DBF writer: one table whose fields and values the pattern defines. Under
// the pattern's "ПараметрыВыгрузки":
//   "ТипФайла" (required): "LEVEL" (table version and the type check, default
//     3) and "LANGUAGE" (201: Windows-1251 text; anything else, the default
//     101 included: code page 866);
//   "ФайлОпераций" (required): every child is one field ("FNAME", "FTYPE",
//     "FSIZE", "FPRECISION" for ftBCD, "FKEY"); every element named "R" below
//     it, at any depth, is a value row ("FNAME", "FVALUE").
// One table record per result record, or one per VAT rate of a split
// operation. A record whose key field ("FKEY" = 1) has the value 0 is dropped.
//
// The table is built in a hidden temporary file beside the output file and
// renamed over it only when complete, so a failure part-way leaves the
// previous file as it was and no temporary behind. The entry and its promises
// are those of pattern_writer.h.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "writers/dbf/dbf_table.h"
#include "writers/pattern_writer.h"

namespace lgx {

class TBuhDbfWriter final : public TPatternWriter {
public:
    // types: the export module; null means the process's dmExportTypes.
    explicit TBuhDbfWriter(TdmExportTypes* types = nullptr, const TTextEncoder& encoder = TTextEncoder());

protected:
    void Write() override;
    void WriteRecord(const TExportRecord& rec, std::optional<int> rate) override;
    bool PreviewComplete() override;

private:
    struct TValueRow {
        std::string FName;
        std::string FValue;
        int Field = -1;  // index in the table; -1 when the table has no such field
        bool Key = false;
    };
    // The value expressions of one operation element with its parameters
    // substituted: [0] without a rate, [1 + i] for kVatRates[i] with the
    // rate-dependent variables renamed. Built once per operation and total flag.
    struct TOperValues {
        std::vector<std::string> Value[1 + kVatRates.size()];
    };
    const TOperValues& ValuesFor(TXmlNode oper, bool total);

    void PreparefDbf(TXmlNode params);
    void CreateTable(TXmlNode params);
    void CollectValueRows(TXmlNode fileOps);
    void WriteOperation(const TOperValues& values, std::optional<int> rate);
    // Sets value row i of the appended record; false when its key drops the
    // record.
    bool SetField(size_t i, const TOperValues& values, size_t slot, std::optional<int> rate);
    // A dry run: the value rows without a field and every value expression
    // of every operation.
    void CheckValues();
    void PreviewRecord();

    bool fieldsFailed_ = false;  // a dry run found faulty field definitions
    TDbfTable table_;
    std::vector<std::string> keys_;  // key field names, definition order
    std::vector<TValueRow> rows_;
    std::map<std::pair<const void*, bool>, TOperValues> opers_;
};

// The DBF writer's entry (see pattern_writer.h for the arguments and result).
ExportOutcome ExportToDBF(const TPatternDocument& pattern, TIBCQueryEx& qrData, int recCount,
                          const std::string& outDir, const std::string& fileName,
                          const TExportProgressEvent& onProgress = {},
                          const TTextEncoder& encoder = TTextEncoder(), TStagedFileSet* staging = nullptr);

}  // namespace lgx
