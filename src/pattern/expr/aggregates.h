// Grouping levels of the TXT writer with their running sums, minima and maxima.
// Amounts are fixed-point money values: int64 counting 1/10000 units.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lgx {

// Money with four decimals: 12.5 is 125000.
using Currency = int64_t;
inline constexpr Currency kCurrencyUnit = 10000;

struct TAgregat {
    std::string Name;    // also the text replaced by the value in headers and footers
    std::string SValue;  // expression giving the record's contribution
    Currency Value = 0;
    std::string AType;   // "СУММА", "МИН", "МАКС"; anything else never changes Value
};

using TAAgregat = std::vector<TAgregat>;
using TANewValue = std::vector<Currency>;

class TGroup {
public:
    std::string FKeyName;
    std::string FKeyValue;
    std::string FHeader;
    std::string FFooter;
    std::string FHeaderValue;
    std::string FFooterValue;
    int FHeaderSID = -1;
    TAAgregat FAgrList;

    // Every aggregate back to 0.
    void ClearArgList();
    // Accumulates one value per aggregate; a list of another length changes nothing.
    // A sum that would leave the 64-bit range raises EOverflowError.
    void DoAgregate(const TANewValue& newValue);
    // inStr with every aggregate name replaced by its value, in list order.
    std::string WriteAgregate(const std::string& inStr) const;
};

using TGroupList = std::vector<std::unique_ptr<TGroup>>;

// Text of a money value: shortest form with up to 15 significant digits and the
// process decimal separator (1234.5 gives "1234,5", 10 gives "10").
std::string CurrToStr(Currency v);

// A number text converted to money (process decimal separator), rounded half
// away from zero to four decimals; raises EConvertError when it is no number.
Currency StrToCurr(std::string_view text);

}  // namespace lgx
