// The generated pharmacy chain as the generator keeps it in memory while writing it:
// departments, partners, goods, cash registers and the stock lots of each department.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gen_context.h"

namespace hostdb {

// Generated data covers March 2024; goods reports are 10-day intervals aligned to it.
constexpr int kYear = 2024, kMonth = 3, kDays = 31;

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
// Calculates the goods reports of March, then leaves some departments with a stale or
// a missing report (which ones is in the generator's description in main.cpp).
void GenerateReports(GenContext& g, Chain& c);
// Recomputes the selectivity of every user index from the rows now present.
void RefreshIndexStatistics(GenContext& g);

// Departments whose last report of March is not calculated, and those whose second
// report goes out of date through a late document.
inline bool HasMissingReport(int depId) { return depId % 5 == 3; }
inline bool HasStaleReport(int depId) { return depId % 4 == 2; }

}  // namespace hostdb
