// The TXT writer: every line of the file is a pattern expression. Under the
// pattern's "ПараметрыВыгрузки": an optional document header ("Заголовок",
// one expression or one per child when it has "R" children), the line
// template "Документы" (required; its value is split into candidate lines at
// "#", each with an optional amount condition after "$"), optional grouping
// levels ("Группировка") with group headers, footers and aggregates, an
// optional document footer ("Подвал"), the decimal separator
// ("РазделительДробнойЧасти"), the yes/no texts ("ЗначениеЛогическихПолей")
// and the encoding ("Кодировка": "UTF-8" with a byte-order mark, anything else
// Windows-1251).
//
// The file is built in memory and written in one step at the end (CR LF after
// every line) through a temporary file in the output folder that replaces the
// target, so a failed run leaves no file and an existing one untouched.
// The entry and its promises are those of pattern_writer.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pattern/expr/aggregates.h"
#include "writers/line_list.h"
#include "writers/pattern_writer.h"

namespace lgx {

class TBuhTxtWriter final : public TPatternWriter {
public:
    // types: the export module; null means the process's dmExportTypes.
    explicit TBuhTxtWriter(TdmExportTypes* types = nullptr, const TTextEncoder& encoder = TTextEncoder());

protected:
    void Write() override;
    std::string FailureText(const std::string& message) override;
    void BeginRecord(const TExportRecord& rec) override;
    void WriteRecord(const TExportRecord& rec, std::optional<int> rate) override;
    bool PreviewComplete() override;

private:
    // The expressions of one operation element with its parameters substituted
    // (and, per rate, the rate-dependent variables renamed); built once.
    struct TOperTexts {
        // [0] without a rate, [1 + i] for kVatRates[i]
        std::string Line[1 + kVatRates.size()];
        std::vector<std::vector<std::string>> Agr[1 + kVatRates.size()];  // per level, per aggregate
        std::vector<std::string> Key, Header, Footer;                    // per level
    };
    const TOperTexts& TextsFor(TXmlNode oper);

    void WriteHeader(TXmlNode params);
    void LoadGroupList(TXmlNode params);
    void ReadSettings(TXmlNode params);
    void WriteGroup(bool final, const TOperTexts* texts);
    void WriteData(const TOperTexts& texts, size_t rateSlot);
    bool ConditionHolds(std::string_view cond) const;
    void SaveFile(std::string_view encoding);
    // A dry run: every expression of the pattern compiled, for every
    // operation it can be evaluated with.
    void CheckTexts(TXmlNode params);
    // A dry run's file: every line encoded as the file would be, the
    // preview's lines handed on.
    void SaveDry(const TTextEncoder& text);

    TLineList lines_;
    TGroupList groups_;
    std::vector<std::vector<std::string>> agrItems_;  // per level, per aggregate: its place, for a check
    std::string template_;
    std::unordered_map<const void*, TOperTexts> opers_;  // by operation element
    const TOperTexts* cur_ = nullptr;                     // texts of the current record
    TANewValue agrValues_;
};

// The TXT writer's entry (see pattern_writer.h for the arguments and result).
ExportOutcome ExportToTXT(const TPatternDocument& pattern, TIBCQueryEx& qrData, int recCount,
                          const std::string& outDir, const std::string& fileName,
                          const TExportProgressEvent& onProgress = {},
                          const TTextEncoder& encoder = TTextEncoder(), TStagedFileSet* staging = nullptr);

}  // namespace lgx
