// The generator: deterministic output, and a chain holding every kind of data the
// exports and their checks read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chain_model.h"
#include "hostdb_db.h"
#include "support/temp_dir.h"

namespace hostdb::test {
namespace {

// Counts and sums over every generated table; equal texts mean equal data.
std::string Fingerprint(const std::string& path) {
    Db db(path);
    // Each query reduces one table to a line of counts and sums. Columns that may be null go
    // through coalesce, because joining a null to a text gives null and sum would then pass over
    // the row. mod keeps the hashes small enough to add up. Unequal weights, as in CACHE_PAY + 2 *
    // E_PAY + 3 * AVANS_PAY, make the sum change when an amount moves from one kind of payment to
    // another.
    const std::vector<std::string> queries = {
        "select count(*) || ' ' || sum(DOC_ID * DOCTYPE) || ' ' || sum(coalesce(SUBTYPE, 0) + STATUS) || ' ' || "
        "sum(mod(hash(coalesce(DOCNO, '') || DOCDATE || coalesce(PARTNER_ID, 0) || coalesce(REF_ID, 0) || CLOSEDATE), 1000003)) from DOCS",
        "select count(*) || ' ' || sum(IID + NUM) || ' ' || sum(QTTY) || ' ' || sum(SSUM) || ' ' || sum(RSUM) || ' ' || "
        "sum(ASUM) || ' ' || sum(NDSSUM) || ' ' || sum(CACHE_PAY - E_PAY + 3 * AVANS_PAY) from DOCITEM",
        "select count(*) || ' ' || sum(IID) || ' ' || sum(SPRICE) || ' ' || sum(RPRICE) || ' ' || sum(DIVISOR) from ITEMS",
        "select count(*) || ' ' || sum(SMEN_ID) || ' ' || sum(PAYMENT * SALETYPE) || ' ' || sum(CACHE_PAY + 2 * E_PAY + 3 * AVANS_PAY) from BILLS",
        "select count(*) || ' ' || sum(REP_ID + DEP_ID + STATUS) from TOV_REPORTS",
        "select count(*) || ' ' || sum(SSUM) || ' ' || sum(ASUM) || ' ' || sum(NDSSUM) || ' ' || sum(CACHE_PAY + E_PAY) from TOV_ITEMS",
        "select count(*) || ' ' || sum(mod(hash(PARTNER_NAME || coalesce(BUH_CODE, '-') || coalesce(INN, '-')), 1000003)) from PARTNERS",
        "select count(*) || ' ' || sum(mod(hash(MED_NAME || coalesce(UNIT_ID, 0) || NDS), 1000003)) from MEDICINE",
        "select count(*) || ' ' || sum(GIFT_SUM) || ' ' || sum(coalesce(PAY_SUM, 0)) from GIFT_CARDS",
        "select count(*) || ' ' || sum(QTTY) from INVENTSTOCK",
    };
    std::string out;
    // One line for each query, in a fixed order, so a failed comparison shows which table differs.
    for (const auto& q : queries) out += db.Scalar(q) + "\n";
    return out;
}

TEST(Generator, SameSeedGivesTheSameDatabase) {
    lgx::test::TempDir dir;
    // The third argument is the seed. Two separate files are generated from 7 and must give the
    // same fingerprint.
    Generate(dir / "a.fdb", 1, 7);
    Generate(dir / "b.fdb", 1, 7);
    const std::string a = Fingerprint(dir / "a.fdb");
    EXPECT_EQ(a, Fingerprint(dir / "b.fdb"));
    // The counterpart to the check above: without it, a generator that ignored its seed, or a
    // fingerprint that did not depend on the data, would pass.
    EXPECT_NE(a, Fingerprint(SharedDatabase()));  // seed 1
}

// The goods reports are planned again after the first ones (the plans made while
// their tables were empty read every earlier report's lines); the data must not
// depend on when or whether that happens.
TEST(Generator, ReplanningTheReportsChangesNoData) {
    lgx::test::TempDir dir;
    // The fourth argument is the number of months. A value of 0 turns the replanning off and gives
    // the data the other runs are measured against.
    Generate(dir / "never.fdb", 1, 3, 2, " --replan-after 0");
    const std::string never = Fingerprint(dir / "never.fdb");
    // 1 replans as early as possible and 40 well into the reports, so both a small and a larger
    // amount of earlier lines is covered.
    for (const char* after : {"1", "40"}) {
        // Both passes write to the same path, so the second database takes the place of the first.
        // Seed and months must equal those of never.fdb, or the fingerprints would differ for
        // another reason.
        Generate(dir / "replanned.fdb", 1, 3, 2, std::string(" --replan-after ") + after);
        EXPECT_EQ(Fingerprint(dir / "replanned.fdb"), never) << "replanned after " << after << " reports";
    }
}

TEST(Generator, ChainHoldsEveryKindOfDocumentAndGap) {
    // The shared database is only read here, as in the seed test above; changing it would affect
    // the other tests that use it.
    Db db(SharedDatabase());
    struct Case {
        const char* what;
        const char* sql;
    };
    // Each query yields a number that must be above zero. Where several kinds are required, the
    // query subtracts one less than their number: six write-off subtypes give 6 - 5 = 1, five give
    // 0 and fail. For nodes and firms the product is used: two of each give 4 - 3 = 1, one of each
    // gives -2. The inner joins also prove that references lead somewhere, since a return whose
    // REF_ID matches no row drops out of the count.
    const Case cases[] = {
        {"supplier receipts", "select count(*) from DOCS where DOCTYPE = 1 and SUBTYPE is null and STATUS = 2"},
        {"start inventories", "select count(*) from DOCS where DOCTYPE = 1 and SUBTYPE = 101"},
        {"returns to suppliers", "select count(*) from DOCS D join PARTIES P on P.PART_ID = D.REF_ID where D.DOCTYPE = 11"},
        {"transfers received", "select count(*) from DOCS D join DOCS S on S.DOC_ID = D.REF_ID where D.DOCTYPE = 3 and S.DOCTYPE = 13"},
        {"repricing pairs", "select count(*) from DOCS A join DOCS B on B.DOCNO = A.DOCNO and B.DEP_ID = A.DEP_ID "
                            "and B.DOCDATE = A.DOCDATE where A.DOCTYPE = 12 and B.DOCTYPE = 2"},
        {"wholesale with contract", "select count(*) from DOCS D join OPT O on O.DOC_ID = D.DOC_ID join CONTRACTS C "
                                    "on C.CONTRACT_ID = O.CONTRACT_ID where D.DOCTYPE = 16"},
        {"wholesale returns", "select count(*) from DOCS D join DOCS R on R.DOC_ID = D.REF_ID where D.DOCTYPE = 6 and R.DOCTYPE = 16"},
        {"write-offs of six subtypes", "select count(distinct SUBTYPE) - 5 from DOCS where DOCTYPE = 20 and STATUS = 2"},
        {"inventory shortages", "select count(*) from DOCITEM DI join INVENTSTOCK S on S.DOC_ID = DI.DOC_ID and S.IID = DI.IID where S.QTTY > DI.QTTY"},
        {"inventory surpluses", "select count(*) from DOCITEM DI join INVENTSTOCK S on S.DOC_ID = DI.DOC_ID and S.IID = DI.IID where S.QTTY < DI.QTTY"},
        {"cash receipts", "select count(*) from BILLS where PAYMENT = 1"},
        {"card receipts", "select count(*) from BILLS where PAYMENT = 2"},
        {"mixed receipts", "select count(*) from BILLS where PAYMENT = 8 and CACHE_PAY > 0 and E_PAY > 0"},
        {"annulled receipts", "select count(*) from DOCS where DOCTYPE = 40 and SUBTYPE = 41 and REF_ID is not null"},
        {"return receipts", "select count(*) from DOCS where DOCTYPE = 40 and SUBTYPE = 42"},
        {"advance deposits and returns", "select count(distinct SUBTYPE) - 1 from DOCS where DOCTYPE = 40 and SUBTYPE in (47, 48)"},
        {"preferential sales", "select count(*) from BILLS where SALETYPE = 2"},
        {"gift cards paid", "select count(*) from GIFT_CARDS where PAY_ID is not null and PAY_SUM < GIFT_SUM"},
        {"gift cards unused", "select count(*) from GIFT_CARDS where PAY_ID is null"},
        {"draft documents", "select count(*) from DOCS where STATUS <> 2"},
        {"shifts", "select count(*) from KM_SMEN"},
        {"goods without unit", "select count(*) from MEDICINE where MED_ID > 0 and ISGROUP = 0 and UNIT_ID is null"},
        {"suppliers without code", "select count(*) from PARTNERS where PARTNERTYPE = 2 and BUH_CODE is null"},
        {"suppliers without INN", "select count(*) from PARTNERS where PARTNERTYPE = 2 and INN is null"},
        {"clients without code", "select count(*) from PARTNERS where PARTNERTYPE = 3 and BUH_CODE is null"},
        {"departments without code", "select count(*) from PARTNERS where PARTNERTYPE = 1 and BUH_CODE is null"},
        {"goods properties of four types", "select count(distinct P.PROPTYPE) - 3 from MEDPROPS MP join PROPS P on P.PROP_ID = MP.PROP_ID"},
        {"external codes with start codes", "select count(*) from EXT_MEDICINE EM join EXT_SCODES S on S.EXT_CODE = EM.EXT_CODE"},
        {"stale reports", "select count(*) from TOV_REPORTS where STATUS = 0"},
        {"current reports", "select count(*) from TOV_REPORTS where STATUS = 1"},
        {"several nodes and firms", "select count(distinct NODE_ID) * count(distinct FIRM_ID) - 3 from DEPARTMENT"},
    };
    // Scalar returns text, hence the conversion. EXPECT lets the loop go on, so one run names all
    // the kinds that are missing.
    for (const auto& c : cases) EXPECT_GT(std::stoll(db.Scalar(c.sql)), 0) << c.what;
    // A lower bound, not an exact size: the reports must hold a good number of lines, not just a
    // few.
    EXPECT_GT(std::stoll(db.Scalar("select count(*) from TOV_ITEMS")), 5000);
}

TEST(Generator, MonthsEndWithMarchAndCrossYears) {
    struct Case {
        int year, month, count;
        std::vector<int> expected;  // year * 100 + month, then the days of each month
    };
    // The count runs backwards from the given month, and the result is oldest first. Three months
    // up to January 2024 begin in November 2023, so the year has to change on the way. February
    // has 29 days in 2024 and 28 in 2023, which tests the leap year.
    const Case cases[] = {
        {2024, 3, 1, {202403, 31}},
        {2024, 3, 2, {202402, 29, 202403, 31}},
        {2024, 1, 3, {202311, 30, 202312, 31, 202401, 31}},
        {2023, 3, 2, {202302, 28, 202303, 31}},
    };
    for (const auto& c : cases) {
        std::vector<int> got;
        for (const Month& m : MonthsEndingWith(c.year, c.month, c.count)) {
            // Flattens each month into two numbers, for instance 202402 and 29, to match the
            // layout of expected.
            got.push_back(m.year * 100 + m.month);
            got.push_back(m.days);
        }
        EXPECT_EQ(got, c.expected) << c.year << "-" << c.month << " x" << c.count;
    }
    // Twelve months ending in March 2024 begin in April 2023, hence 202304 for the first entry.
    const auto year = MonthsEndingWith(kYear, kMonth, 12);
    // ASSERT, because front() on an empty vector is undefined.
    ASSERT_EQ(year.size(), 12u);
    EXPECT_EQ(year.front().year * 100 + year.front().month, 202304);
}

// Two months: documents and shifts in both, every department's reports following each
// other from its start inventory on, February's closing balances opening March, and the
// deliberate gaps in March only.
TEST(Generator, TwoMonthsHoldDocumentsAndReportsOfBoth) {
    lgx::test::TempDir dir;
    // Seed 1 and two months, so the data runs from 1 February to 31 March 2024. The dates in the
    // queries below are written out for that period and must change along with it.
    Generate(dir / "two.fdb", 1, 1, 2);
    Db db(dir / "two.fdb");
    auto count = [&](const std::string& sql) { return std::stoll(db.Scalar(sql)); };
    // Limits a check to the departments numbered below 900. It is pasted into the SQL as text, so
    // a query that needs a table alias puts "R." directly in front and gets "R.DEP_ID < 900".
    const std::string generated = "DEP_ID < 900";

    struct Case {
        const char* what;
        std::string sql;
    };
    // Counts that must be above zero. The three document types of the write-off line must all
    // occur in February, as 3 - 2 = 1 while two types give 0. Shift number 60 equals the 29 days
    // of February plus the 31 of March, the end of a count that is not restarted in March.
    const std::vector<Case> positive = {
        {"February documents", "select count(*) from DOCS where DOCDATE between '2024-02-01' and '2024-02-29'"},
        {"March documents", "select count(*) from DOCS where DOCDATE between '2024-03-01' and '2024-03-31'"},
        {"February receipt lines", "select count(*) from DOCITEM DI join DOCS D on D.DOC_ID = DI.DOC_ID "
                                   "where D.DOCTYPE = 40 and D.DOCDATE < '2024-03-01'"},
        {"gift cards sold in February and used in March",
         "select count(*) from GIFT_CARDS where SALE_DATE < '2024-03-01' and PAY_DATE >= '2024-03-01'"},
        {"February write-offs, repricing, inventories",
         "select count(distinct DOCTYPE) - 2 from DOCS where DOCTYPE in (19, 12, 20) and DOCDATE < '2024-03-01'"},
        {"shifts numbered on into March", "select count(*) from KM_SMEN where SMENNO = 60"},
    };
    for (const auto& c : positive) EXPECT_GT(count(c.sql), 0) << c.what;

    // Each query counts the rows that break a rule, so the right answer is 0 and a failure tells
    // how many there are. Three calculated reports are required for February, ending on the 10th,
    // 20th and 29th. A report starting on 11 February needs one of the same department ending on
    // the 10th, since subtracting 1 from a date gives the day before. March's opening lines,
    // section 0, must each find a February closing line, section 3, with the same NDS, SSUM and
    // RSUM. Firebird leaves the inactive flag null or 0 for an active index, hence the coalesce.
    const std::vector<Case> none = {
        {"documents outside the two months",
         "select count(*) from DOCS where DOCDATE < '2024-02-01' or DOCDATE > '2024-03-31'"},
        {"start inventories after the first day",
         "select count(*) from DOCS where DOCTYPE = 1 and SUBTYPE = 101 and DOCDATE <> '2024-02-01' and " + generated},
        {"generated departments starting elsewhere",
         "select count(*) from DEPARTMENT where INVENTDATE <> '2024-02-01' and " + generated},
        {"February reports not calculated or missing",
         "select count(*) from DEPARTMENT D where " + generated + " and 3 <> (select count(*) from TOV_REPORTS R "
         "where R.DEP_ID = D.DEP_ID and R.END_DATE in ('2024-02-10', '2024-02-20', '2024-02-29') and R.STATUS = 1)"},
        {"reports that do not follow the previous one",
         "select count(*) from TOV_REPORTS R where R.START_DATE > '2024-02-01' and R." + generated + " and not exists (select 1 from "
         "TOV_REPORTS P where P.DEP_ID = R.DEP_ID and P.END_DATE = R.START_DATE - 1)"},
        {"reports of generated departments starting before their start inventory",
         "select count(*) from TOV_REPORTS where START_DATE < '2024-02-01'"},
        {"March openings that differ from February closings",
         "select count(*) from TOV_REPORTS R join TOV_ITEMS O on O.REP_ID = R.REP_ID and O.SECTION = 0 "
         "where R.START_DATE = '2024-03-01' and not exists (select 1 from TOV_REPORTS P join TOV_ITEMS C "
         "on C.REP_ID = P.REP_ID and C.SECTION = 3 where P.DEP_ID = R.DEP_ID and P.END_DATE = '2024-02-29' "
         "and C.NDS = O.NDS and C.SSUM = O.SSUM and C.RSUM = O.RSUM)"},
        {"indexes left inactive after the load",
         "select count(*) from RDB$INDICES where coalesce(RDB$INDEX_INACTIVE, 0) <> 0"},
        {"gaps outside March",
         "select count(*) from TOV_REPORTS where STATUS <> 1 and END_DATE < '2024-03-01'"},
    };
    // A rule over an empty table would hold as well; the required February reports and the counts
    // above zero, before and after this loop, rule that out.
    for (const auto& c : none) EXPECT_EQ(count(c.sql), 0) << c.what;

    // The gaps of the one-month database, in March: missing last reports and stale ones.
    EXPECT_EQ(count("select count(*) from TOV_REPORTS where END_DATE = '2024-03-31' and mod(DEP_ID, 5) = 3 and " +
                    generated),
              0);
    // The stale reports end on 20 March, so they are a different gap from the missing reports of
    // 31 March, which concern department numbers that leave 3 when divided by 5, such as 8 or 13.
    EXPECT_GT(count("select count(*) from TOV_REPORTS where STATUS = 0 and END_DATE = '2024-03-20'"), 0);
    // Makes sure that March has opening lines with real amounts; without them the comparison with
    // February's closings would have nothing to compare.
    EXPECT_GT(count("select count(*) from TOV_ITEMS TI join TOV_REPORTS R on R.REP_ID = TI.REP_ID "
                    "where R.START_DATE = '2024-03-01' and TI.SECTION = 0 and TI.RSUM > 0"),
              0);
}

}  // namespace
}  // namespace hostdb::test
