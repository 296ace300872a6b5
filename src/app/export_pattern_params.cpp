#include "app/export_pattern.h"

#include "app/input_period.h"
#include "app/run_params.h"
#include "infra/clock.h"
#include "infra/logger.h"
#include "platform/process.h"

namespace lgx {

void TdmExportPattern::ReadIni(const std::vector<std::string>& Args) {
    FIniName = ProgramIniName();
    // Qualified because the member ReadIni hides the free function.
    lgx::ReadIni(FParams, FIniName, Args);
}

void TdmExportPattern::ReadIni() {
    ReadIni(ProcessArgsAfterProgram());
}

void TdmExportPattern::TestInputParams() { lgx::TestInputParams(FParams, Now()); }

void TdmExportPattern::WriteStartParams(const std::string& DbPath) {
    const auto lines = StartParamsLines(FParams, DbPath);
    // The first line goes through the run's log callback, the rest to the log.
    WriteLog(lines.front(), FUpdateLog);
    for (size_t i = 1; i < lines.size(); ++i) TLogger::LogStrTime(lines[i]);
}

}  // namespace lgx
