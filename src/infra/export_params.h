// The parameter record of one export run: filled from the program's INI file,
// the command line and the export pattern, then handed by reference to the
// query builder, the writers and the customer exporters (which may only set
// OutFName).
#pragma once

#include <cstdint>
#include <string>

#include "infra/value.h"

namespace lgx {

// The ports a server can listen on: the pattern's "Port" and a port written
// in the host text ("srv:2121") both follow this range.
constexpr int32_t kMinFtpPort = 1;
constexpr int32_t kMaxFtpPort = 65535;

struct TParamsFTP {
    std::string FtpHost;
    int32_t FtpPort = 21;  // kMinFtpPort..kMaxFtpPort
    std::string FtpUser;
    std::string FtpPassword;
    std::string FtpDir;
    // Seconds between two upload attempts of a file: the program INI's
    // "PARAMS" key "FTP_RETRY_DELAY", 10 when missing or not a number.
    int FtpRetryDelaySec = 10;
    // Seconds a server may stay silent (no reply, no data moving) before the
    // attempt fails: "PARAMS" key "FTP_TIMEOUT", 1..3600, 120 when missing.
    // Connecting waits at most 30 of them.
    int FtpTimeoutSec = 120;
};

struct TExpParams {
    std::string BDPath;  // never filled by the export run
    std::string UserName;
    std::string Password;
    std::string SDeps;         // comma list of department codes
    std::string SKkmsExclude;  // comma list of cash-register codes to leave out
    std::string SMedKinds;     // comma list of goods kinds
    std::string OutPath;
    std::string OutFName;  // empty: the writer takes the name from the pattern
    int16_t TypeId = 1;    // 1 days up to now, 2 a calendar month, 3 a date range
    std::string TypeV1;
    std::string TypeV2;
    DateTime B_Date;
    DateTime E_Date;
    std::string PatternName;
    int16_t Interval = 0;
    bool DoCalc = false;
    bool DoReCalc = false;
    bool IgnoreBad = false;
    bool NotControlDicLink = false;
    bool SingleDepFile = false;
    bool MonthAllign = false;
    bool isControlBorder = false;
    bool DetailKKM = false;
    bool CombyPaySep = false;
    bool GiftCardSep = false;
    bool TO_Meds = false;
    bool ExtDocInfo = false;
    bool ExtDicInfo = false;
    bool DetailUser = false;
    bool QRPaySep = false;  // never filled by the export run
    bool ExpenseInvoice = false;
    bool DetailCat = false;
    TParamsFTP FTP;
    std::string Target;  // "FTP" or empty (local folder)
    int32_t SInventExtCode = -1000;
};

}  // namespace lgx
