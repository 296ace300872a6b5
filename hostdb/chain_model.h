// The generated pharmacy chain as the generator keeps it in memory while writing it:
// departments, partners, goods, cash registers and the stock lots of each department.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gen_context.h"

namespace hostdb {

// Generated data ends with March 2024 (by default it is that month alone); goods reports
// are 10-day intervals aligned to each month: days 1-10, 11-20, 21 to the month's end.
constexpr int kYear = 2024, kMonth = 3;

struct Month {
    int year, month, days;
};

inline int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// The `count` consecutive months that end with the given one, oldest first.
inline std::vector<Month> MonthsEndingWith(int year, int month, int count) {
    std::vector<Month> out(size_t(count > 0 ? count : 0));
    for (int i = count - 1; i >= 0; --i) {
        out[size_t(i)] = Month{year, month, DaysInMonth(year, month)};
        if (--month == 0) month = 12, --year;
    }
    return out;
}

struct Good {
    int medId;
    int nds;          // VAT percent
    int divisor;      // parts per pack
    int64_t sprice;   // purchase price without VAT, kopecks
    bool giftCard = false;
};

struct Lot {
    int64_t iid;
    int good;         // index into Chain::goods
    int nds;
    int divisor;
    int64_t sprice, sndssume, rprice;  // kopecks per pack
    int64_t partId;   // 0 for lots that came from no supplier (gift cards)
    int supplier = 0;
    int64_t stock;    // parts left in the department
};

struct Department {
    int depId;
    int nodeId;
    std::vector<int> kkms;          // KKM_ID
    std::vector<int> cashiers;      // USER_ID, one per register
    std::vector<Lot> lots;
    int docNo = 0;
    int billNo = 0;
};

struct Chain {
    std::vector<Month> months;      // the generated months, oldest first
    std::vector<Department> deps;
    std::vector<int> suppliers;     // PARTNER_ID
    std::vector<int> clients;       // PARTNER_ID of wholesale clients
    std::vector<int> contracts;     // CONTRACT_ID, parallel to clients
    std::vector<Good> goods;
    std::vector<int> giftGoods;     // indexes into goods
    // Generated ids stay clear of the fixture's (documents 900001.., lots 990001..,
    // shifts 9001..).
    int64_t nextDocId = 1000001;
    int64_t nextIid = 1000001;
    int nextSmenId = 100001;
    int nextReservId = 1;
    int giftCardNo = 1;
};

// The id of the i-th generated department or node (1-based): the blocks 900-999 and
// 9000-9099 belong to the fixture.
inline int GeneratedId(int i) {
    if (i >= 900) i += 100;
    if (i >= 9000) i += 100;
    return i;
}

void GenerateReference(GenContext& g, Chain& c);
void GenerateDocuments(GenContext& g, Chain& c);
// Calculates the goods reports of every generated month, then leaves some departments
// with a stale or a missing report in the last month (which ones is in the generator's
// description in main.cpp). After replanAfter reports (0: never) the goods-report tables
// get fresh statistics and the procedure is planned again.
constexpr int kReportsBeforeReplanning = 150;
void GenerateReports(GenContext& g, Chain& c, int replanAfter = kReportsBeforeReplanning);
// Recomputes the selectivity of every user index from the rows now present, or of the
// indexes of the given tables only.
void RefreshIndexStatistics(GenContext& g, const std::vector<std::string>& tables = {});
// Deactivates the active indexes that enforce no constraint and no uniqueness, so that a
// bulk load does not update them row by row; returns their names for ActivateIndexes,
// which builds each of them again in one pass. The attachment must hold no prepared
// statement of their tables when ActivateIndexes runs.
std::vector<std::string> DeactivatePlainIndexes(GenContext& g);
void ActivateIndexes(GenContext& g, const std::vector<std::string>& names);

// Departments whose last report of the last month is not calculated, and those whose
// second report of that month goes out of date through a late document.
inline bool HasMissingReport(int depId) { return depId % 5 == 3; }
inline bool HasStaleReport(int depId) { return depId % 4 == 2; }

}  // namespace hostdb
