// The export module: one export run of the process. It owns the run's
// parameter record and reads it from the program's INI file, the command line
// and (later in the run) the pattern.
#pragma once

#include <string>
#include <vector>

#include "app/export_params.h"
#include "delivery/progress_log.h"

namespace lgx {

class TdmExportPattern {
public:
    TExpParams FParams;
    std::string FIniName;          // full path of the program's INI file
    TUpdateLogEvent FUpdateLog;    // empty: every report goes to the log
    TExportProgressEvent FOnProgress;
    int32_t FResCount = 0;
    bool FUseInterface = false;

    // INI file and switches (arguments after the program name) into FParams.
    void ReadIni(const std::vector<std::string>& Args);
    void ReadIni();  // with the process's own arguments
    // Checks the pattern name and computes the period.
    void TestInputParams();
    // The start banner; DbPath is the connection's database path.
    void WriteStartParams(const std::string& DbPath);
};

}  // namespace lgx
