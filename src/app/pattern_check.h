// The check of a pattern before it runs (/CHECK) and the preview of the first
// records it would write (/PREVIEW:N): the pieces of TdmExportPattern::RunCheck
// that are plain functions.
//
//   Ledgrix /CHECK /PATTERN:Бухгалтерия_TXT /DEPS:1,2 /T:2 /T1:03.2024
//   Ledgrix -L pattern.xml /CHECK            (the file, before it is imported)
//   Ledgrix /PREVIEW:5 /PATTERN:Бухгалтерия_TXT ...
//
// A check prints one line per problem, "object; field or line; position;
// message", and the summary; a problem of the data adds how many records show
// it and the first three of them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "infra/diagnostics.h"
#include "infra/errors.h"

namespace lgx {

// The most records a preview shows.
inline constexpr size_t kMaxPreviewRecords = 1000;

// Ends a check after problems the next steps cannot do without (a pattern
// that does not parse); they are collected already.
class ECheckEnded : public ELgxError {
public:
    ECheckEnded() : ELgxError("Проверка схемы завершена") {}
};

// Whether the arguments ask for a check or a preview.
bool IsCheckRun(const std::vector<std::string>& Args);
// The records of "/PREVIEW:N"; 0 for a check. Raises for anything but a
// whole number from 1 to kMaxPreviewRecords.
size_t PreviewRecordsOf(const std::vector<std::string>& Args);

// The short name "-L" stores a pattern file under: its name without folder
// and extension.
std::string ImportedShortName(const std::string& file);

// One problem as one line (line ends inside a message become blanks).
std::string ProblemLine(const TProblem& p);
// "Проверка схемы: замечаний нет" or "Проверка схемы: замечаний N".
std::string CheckSummary(size_t problems);

}  // namespace lgx
