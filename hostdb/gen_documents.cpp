// A month of documents of every department: supplier receipts and returns, transfers,
// repricing pairs, write-offs, inventories, wholesale, and the retail receipts of its
// cash registers with shifts, returns, annulments, advances and gift cards.
#include <algorithm>
#include <string>
#include <vector>

#include "chain_model.h"

namespace hostdb {
namespace {

using lgx::Null;
using lgx::Value;

// Kopeck amounts of one document line, without a sign; Item applies the direction when it writes
// them. The tax in ndssum is the part already contained in asum, not an addition to it.
struct Sums {
    int64_t ssum, sndssum, rsum, disc, asum, ndssum;
};

// Sums of |parts| of a lot with a discount in percent, in kopecks (magnitudes).
Sums LineSums(const Lot& l, int64_t parts, int discPct) {
    Sums s{};
    // Lot prices are for a whole pack of divisor parts: 5 parts of a 10-part pack at 1234 give
    // 617. Each sum is rounded on its own, so three lines of 1 part from a 3-part pack at 1000
    // total 999, not 1000.
    s.ssum = RoundDiv(parts * l.sprice, l.divisor);
    s.sndssum = RoundDiv(parts * l.sndssume, l.divisor);
    s.rsum = RoundDiv(parts * l.rprice, l.divisor);
    s.disc = RoundDiv(s.rsum * discPct, 100);
    // Subtracting the rounded discount keeps asum + disc equal to rsum. With rsum 1005 and 5
    // percent, disc is 50 and asum 955; at a tax rate of 10 percent, ndssum is 955 * 10 / 110,
    // rounded to 87.
    s.asum = s.rsum - s.disc;
    s.ndssum = RoundDiv(s.asum * l.nds, 100 + l.nds);
    return s;
}

// A receipt line still to be written. The pointer leads into a department's lots vector, so that
// vector must not grow or shrink before Receipt has used the line.
struct Line {
    Lot* lot;
    int64_t parts;  // magnitude
    int disc = 0;
};

// A past sale that may still be returned. It keeps an index because lots are appended between sale
// and return, which can move the vector; erasing lots would make the index wrong, hence the
// clearing at each new month.
struct SaleLine {
    size_t lot;  // index into the department's lots
    int64_t parts;
    int64_t docId;
    int payment;
};

// Writes documents, their lines, lots and receipts, taking ids from the counters in Chain. Values
// in each Row call must follow the column order given in the constructor. The four inserter
// references are fetched once, so the context must not be reconnected while a writer lives. Dates
// come from month, which GenerateDocuments sets before writing each month.
class DocWriter {
public:
    DocWriter(GenContext& g, Chain& c)
        : month(c.months.front()), g_(g), c_(c),
          docs_(g.Ins("DOCS", {"DOC_ID", "DOCTYPE", "SUBTYPE", "DOCNO", "DOCDATE", "DEP_ID",
                               "PARTNER_ID", "REF_ID", "STATUS", "CLOSEDATE", "LOGDATE", "USER_ID",
                               "INVOICE_NUM", "INVOICE_DATE"})),
          items_(g.Ins("DOCITEM", {"DOC_ID", "NUM", "IID", "OLD_IID", "ZNAK", "QTTY", "FLOATQTTY",
                                   "NDS", "SSUM", "SNDSSUM", "SALLSUM", "RSUM", "DISCSUM", "ASUM",
                                   "NDSSUM", "USUM", "CACHE_PAY", "E_PAY", "AVANS_PAY"})),
          lots_(g.Ins("ITEMS", {"IID", "MED_ID", "PART_ID", "OLD_IID", "NDS", "SPRICE", "SNDSSUME",
                                "SALLPRICE", "RPRICE", "VPRICE", "REGPRICE", "FACT_RATE", "VMN",
                                "DIVISOR", "VALID_DATE", "MADEDATE", "GTD", "SERIA", "IVBARCODE",
                                "IBARCODE", "SERT_NUM", "SERT_WHO", "SERT_DATE", "SERT_DATEB",
                                "HAS_TAGS"})),
          bills_(g.Ins("BILLS", {"DOC_ID", "SMEN_ID", "BILLNO", "PAYMENT", "SALETYPE", "CACHE_PAY",
                                 "E_PAY", "AVANS_PAY", "RESERV_ID"})) {}

    // A date of the month being written, with an optional time of day in minutes.
    lgx::DateTime On(int day, int minutes = 0) const { return CivilDate(month.year, month.month, day, minutes); }

    // Writes a document header and returns its id. Only the header goes out here; the caller adds
    // the lines and changes the stock.
    int64_t Doc(Department& d, int type, Value subtype, int day, Value partner, Value ref,
                int status = 2, Value docno = Value(), Value invNum = Value(), Value invDate = Value()) {
        int64_t id = c_.nextDocId++;
        // The department's own counter moves only when no number is passed in. Paired documents
        // and receipts bring their own number and leave it alone.
        if (docno.isNull()) docno = Value(std::to_string(++d.docNo));
        // The minute lies between 480 and 1200, so the log time five minutes earlier stays on the
        // same day. A document with a status other than 2 gets no closing time.
        int minute = 8 * 60 + int(g_.rng.Range(0, 12 * 60));
        docs_.Row({id, type, subtype, docno, On(day), d.depId, partner, ref,
                   status, status == 2 ? Value(On(day, minute)) : Value(),
                   On(day, minute - 5), d.cashiers[0], invNum, invDate});
        return id;
    }

    // A document line; sign +1 for goods coming in, -1 for goods going out.
    Sums Item(int64_t docId, int num, const Lot& l, int64_t parts, int sign, int disc = 0,
              int64_t cash = 0, int64_t card = 0, int64_t avans = 0, Value oldIid = Value()) {
        Sums s = LineSums(l, parts, disc);
        // QTTY counts parts and FLOATQTTY packs to three decimals: 5 parts of 10 going out give -5
        // and -0.500. SALLSUM has four decimals, so kopecks are multiplied by 100. The three
        // payment shares are written as passed, without the sign. Stock is left to the caller.
        items_.Row({docId, num, l.iid, oldIid, sign, sign * parts,
                    Dec(RoundDiv(sign * parts * 1000, l.divisor), 3), l.nds, Money(sign * s.ssum),
                    Money(sign * s.sndssum), Dec(sign * (s.ssum + s.sndssum) * 100, 4),
                    Money(sign * s.rsum), Money(sign * s.disc), Money(sign * s.asum),
                    Money(sign * s.ndssum), Money(0), Money(cash), Money(card), Money(avans)});
        return s;
    }

    // Creates a lot and writes its ITEMS row, but adds it to no department; the caller must push
    // the returned copy.
    Lot NewLot(const Good& gd, int64_t partId, int64_t packs, int day, Value oldIid = Value(),
               const Lot* from = nullptr) {
        auto& rng = g_.rng;
        Lot l{};
        l.iid = c_.nextIid++;
        // The index is worked out from the address, so gd has to be an element of c.goods itself,
        // not a copy.
        l.good = int(&gd - c_.goods.data());
        l.nds = gd.nds;
        l.divisor = gd.divisor;
        l.partId = partId;
        if (from) {
            l.sprice = from->sprice;
            l.sndssume = from->sndssume;
            // Dividing by 1000 and multiplying by 10 applies the percentage and rounds to ten
            // kopecks: 12345 at 103 percent gives 12720. The floor keeps the new price at least
            // ten kopecks above cost plus tax.
            l.rprice = std::max<int64_t>(from->sprice + from->sndssume + 10,
                                         RoundDiv(from->rprice * rng.Range(95, 112), 1000) * 10);
        } else if (gd.giftCard) {
            // A gift card has no cost; its face value is the retail price. PickLot relies on the
            // zero sprice to tell such lots apart.
            l.sprice = 0;
            l.sndssume = 0;
            l.rprice = gd.sprice;
        } else {
            l.sprice = gd.sprice * rng.Range(95, 105) / 100;
            l.sndssume = RoundDiv(l.sprice * gd.nds, 100);
            // A markup of 15 to 45 percent on cost with tax, rounded to ten kopecks: 1100 at 120
            // percent gives 1320.
            l.rprice = RoundDiv((l.sprice + l.sndssume) * rng.Range(115, 145), 1000) * 10;
        }
        // Stock is counted in parts. With zero packs the lot starts empty although its row is
        // still written.
        l.stock = packs * l.divisor;
        int64_t sall = l.sprice + l.sndssume;
        // The remaining attributes derive from iid, so they use no random draws. FACT_RATE is the
        // markup in percent: sall 1100 and rprice 1320 give 20.00. The test on sall avoids
        // dividing by zero for gift cards.
        lots_.Row({l.iid, gd.medId, partId ? Value(partId) : Value(), oldIid, l.nds, Money(l.sprice), Money(l.sndssume),
                   Dec(sall * 100, 4), Money(l.rprice), Money(l.sprice * 95 / 100),
                   l.iid % 6 == 0 ? Money(l.rprice + 500) : Value(),
                   Dec(sall ? RoundDiv((l.rprice - sall) * 10000, sall) : 0, 2), 0, l.divisor,
                   CivilDate(2025 + int(l.iid % 4), 1 + int(l.iid % 12), 1),
                   CivilDate(2023, 1 + int(l.iid % 12), 1),
                   l.iid % 5 == 0 ? Value("10130010/0" + std::to_string(100000 + l.iid % 90000)) : Value(),
                   "S" + std::to_string(10000 + l.iid % 90000), "46" + std::to_string(10000000000 + l.iid),
                   "2" + std::to_string(100000000000 + l.iid), "РОСС RU." + std::to_string(1000 + l.iid % 9000),
                   "ФГБУ ВНИИИМТ", CivilDate(2023, 6, 1), CivilDate(2023, 6, 1), l.iid % 10 == 0 ? 1 : 0});
        (void)day;
        return l;
    }

    // Writes a receipt of the register's shift; returns the document id.
    int64_t Receipt(Department& d, int day, int subtype, int smen, int payment, int saletype,
                    std::vector<Line> lines, int64_t avansLimit, Value ref, int64_t* total = nullptr) {
        // Subtypes 41, 42 and 48 bring goods in; the others take them out.
        int sign = (subtype == 42 || subtype == 48 || subtype == 41) ? 1 : -1;
        std::vector<Sums> sums;
        int64_t sum = 0;
        // The first pass only adds up the total, since the split between payment kinds must be
        // known before a line can be written.
        for (auto& ln : lines) {
            sums.push_back(LineSums(*ln.lot, ln.parts, ln.disc));
            sum += sums.back().asum;
        }
        // The advance never exceeds the total, so a card worth more than the purchase leaves
        // nothing to pay.
        int64_t avans = std::min(avansLimit, sum), card = 0, cash = 0;
        if (payment == 2) card = sum - avans;
        else if (payment == 8 && avans == 0) card = std::min(sum, (sum / 2 / 100) * 100), cash = sum - card;
        else cash = sum - avans;
        // The receipt number is advanced here and reused in the BILLS row below, so both carry the
        // same number.
        int64_t id = Doc(d, 40, subtype, day, Value(), ref, 2, Value(std::to_string(++d.billNo)));
        Value reserv;
        if (subtype == 40 && g_.rng.Percent(3)) {
            int rid = c_.nextReservId++;
            g_.Ins("RESERVES", {"RESERV_ID", "RESERV_NO", "RESERV_DATE", "ISASNA"})
                .Row({rid, "Р-" + std::to_string(rid), On(day), rid % 2});
            reserv = Value(rid);
        }
        bills_.Row({id, smen, d.billNo, payment, saletype, Money(cash), Money(card), Money(avans), reserv});
        // Each line draws from the advance first, then the card, then cash. For lines of 7000 and
        // 5345 with an advance of 5000 and 7345 in cash, the first takes 5000 + 2000 and the
        // second 5345 in cash. The three amounts add up to the total, so each line is covered in
        // full.
        int64_t a = avans, e = card, k = cash;
        for (size_t i = 0; i < lines.size(); ++i) {
            int64_t rest = sums[i].asum;
            int64_t pa = std::min(a, rest);
            rest -= pa, a -= pa;
            int64_t pe = std::min(e, rest);
            rest -= pe, e -= pe;
            int64_t pk = std::min(k, rest);
            k -= pk;
            Item(id, int(i + 1), *lines[i].lot, lines[i].parts, sign, lines[i].disc, pk, pe, pa);
            // The lines are a copy but their pointers are not, so this changes the department's
            // real stock.
            lines[i].lot->stock += sign * lines[i].parts;
        }
        if (total) *total = sum;
        return id;
    }

    Month month;
    GenContext& g_;
    Chain& c_;
    Inserter& docs_;
    Inserter& items_;
    Inserter& lots_;
    Inserter& bills_;
};

// Picks a lot in stock, or null if there is none, so callers must check. After 20 random misses it
// takes the first lot that has both stock and a cost. The pointer holds only until the
// department's lots change.
Lot* PickLot(Rng& rng, Department& d, bool allowGift = false) {
    for (int t = 0; t < 20 && !d.lots.empty(); ++t) {
        Lot& l = d.lots[size_t(rng.Next() % d.lots.size())];
        if (l.stock > 0 && (allowGift || l.sprice > 0 || l.rprice == 0)) return &l;
    }
    for (auto& l : d.lots)
        if (l.stock > 0 && l.sprice > 0) return &l;
    return nullptr;
}

// A gift card sold and perhaps not yet used. Setting saleId to 0 marks it as used and its
// GIFT_CARDS row as written.
struct PendingCard {
    std::string num;
    int64_t iid, nominal, saleId;
    int dep;
    lgx::DateTime saleDate;
};

}  // namespace

// Walks months, days and departments in that order, and within a day books receipts, sales and the
// other documents one after another. Each step changes the stock in c.deps, which the next step
// picks from, so reordering steps changes what later ones find. The random source is shared too:
// one draw more or less shifts all that follow.
void GenerateDocuments(GenContext& g, Chain& c) {
    auto& rng = g.rng;
    DocWriter w(g, c);
    auto& parties = g.Ins("PARTIES", {"PART_ID", "PARTNER_ID", "DEP_ID", "DOCNO", "DOCDATE", "INVOICE_NUM",
                                      "INVOICE_DATE", "FACTURA_NUM", "FACTURA_DATE", "CAT_ID"});
    auto& options = g.Ins("DOCOPTIONS", {"DOC_ID", "COMMENT", "ORDER_ID", "PNDS", "SNDSLGOT",
                                         "FIX_INVOICE_NUM", "FIX_INVOICE_DATE"});
    auto& payments = g.Ins("DOCPAYMENTS", {"DOC_ID", "PAYDATE", "FACTDATE", "PAYSUM"});
    auto& invent = g.Ins("INVENTSTOCK", {"DOC_ID", "IID", "QTTY"});
    auto& opt = g.Ins("OPT", {"DOC_ID", "CONTRACT_ID", "OPERDATE", "FACTURA_NUM", "FACTURA_DATE",
                              "ADDRESSDOST", "SAMOVYZOV", "CARNUM", "CARDRIVER", "CONTACTTEL",
                              "RESP_POST", "RESP_FIO"});
    auto& smens = g.Ins("KM_SMEN", {"SMEN_ID", "KKM_ID", "SMENNO", "STARTDATE", "CLOSEDATE", "SMENSUM",
                                    "STARTSUM", "USMEN_START"});
    auto& gifts = g.Ins("GIFT_CARDS", {"GIFT_NUM", "IID", "GIFT_SUM", "SALE_ID", "SALE_DATE", "PAY_ID",
                                       "PAY_DATE", "PAY_SUM"});
    // Deliveries choose from these, so gift cards never come from a supplier. Pointers are kept
    // because NewLot needs the good's own address.
    const std::vector<Good*> regular = [&] {
        std::vector<Good*> v;
        for (auto& gd : c.goods)
            if (!gd.giftCard) v.push_back(&gd);
        return v;
    }();

    std::vector<std::vector<SaleLine>> recentSales(c.deps.size());
    // Latest wholesale document of each department, 0 while there is none.
    std::vector<int64_t> wholesaleDoc(c.deps.size(), 0);
    std::vector<PendingCard> cards;
    // Per department, the cards it sold that are not used yet (indexes into cards, in
    // the order of sale): a receipt looks only at its own department's cards.
    std::vector<std::vector<size_t>> unusedCards(c.deps.size());
    const int wo[] = {301, 312, 313, 314, 310, 319};

    // Books a delivery. Its document id also serves as the party id and as partId of its lots,
    // which is how a later return to the supplier finds the receipt.
    auto supplierReceipt = [&](Department& d, int day, int subtype, int lines, int maxPacks) {
        int sup = rng.Pick(c.suppliers);
        // Read before Doc takes the id, so the invoice carries the number of the document about to
        // be written.
        std::string inv = "Н-" + std::to_string(c.nextDocId);
        auto invDate = w.On(std::max(1, day - 1));
        int64_t id = w.Doc(d, 1, subtype ? Value(subtype) : Value(), day, sup, Value(), 2, Value(), inv, invDate);
        parties.Row({id, sup, d.depId, std::to_string(d.docNo), w.On(day), inv, invDate,
                     "СФ-" + std::to_string(id), invDate, int(1 + id % 6)});
        options.Row({id, id % 4 == 0 ? Value("Поставка по заявке") : Value(), int(id % 1000), 1, 0, Null{}, Null{}});
        int64_t total = 0;
        for (int i = 0; i < lines; ++i) {
            Lot l = w.NewLot(*rng.Pick(regular), id, rng.Range(3, maxPacks), day);
            l.supplier = sup;
            // A new lot's stock is the delivered quantity, so the line books all of it.
            Sums s = w.Item(id, i + 1, l, l.stock, 1);
            total += s.ssum + s.sndssum;
            d.lots.push_back(l);
        }
        // Every third document id leaves the actual payment date empty. Otherwise it is five days
        // later, held to the last day of the month.
        payments.Row({id, w.On(day) , id % 3 ? Value(w.On(std::min(w.month.days, day + 5))) : Value(),
                      Money(total)});
    };

    int daysBefore = 0;  // days of the months already written
    for (size_t mi = 0; mi < c.months.size(); ++mi) {
      w.month = c.months[mi];
      if (mi > 0) {
          // Sold-out lots leave the pool the month picks from (they stay in the
          // database); the recent sales point into the pool, so they start afresh.
          for (auto& d : c.deps) std::erase_if(d.lots, [](const Lot& l) { return l.stock <= 0; });
          for (auto& rs : recentSales) rs.clear();
      }
      for (int day = 1; day <= w.month.days; ++day) {
        const int shiftNo = daysBefore + day;  // shifts are numbered on through the months
        for (size_t di = 0; di < c.deps.size(); ++di) {
            Department& d = c.deps[di];
            // Opening stock: 40 lines on the very first day, before any sale needs a lot.
            if (day == 1 && mi == 0) supplierReceipt(d, day, 101, 40, 60);
            if (rng.Percent(80)) supplierReceipt(d, day, 0, int(rng.Range(4, 10)), 30);

            // Shifts of the day, one per register.
            std::vector<int> smen;
            for (size_t k = 0; k < d.kkms.size(); ++k) {
                int id = c.nextSmenId++;
                smens.Row({id, d.kkms[k], shiftNo, w.On(day, 8 * 60),
                           w.On(day, 21 * 60), Null{}, Money(500000), "Кассир " + std::to_string(d.cashiers[k])});
                smen.push_back(id);
            }

            // Retail receipts.
            int receipts = int(rng.Range(18, 30));
            for (int r = 0; r < receipts; ++r) {
                std::vector<Line> lines;
                int n = int(rng.Range(1, 3));
                int saletype = rng.Percent(5) ? 2 : 1;
                for (int i = 0; i < n; ++i) {
                    Lot* l = PickLot(rng, d);
                    if (!l) break;
                    // Stock is reduced only in Receipt, so a second line from the same lot could
                    // sell more than is left.
                    if (std::any_of(lines.begin(), lines.end(), [&](const Line& x) { return x.lot == l; })) continue;
                    // A lot divisible into parts sells from one part up to a pack, others one or
                    // two, and never more than the stock.
                    int64_t parts = std::min<int64_t>(l->stock, l->divisor > 1 ? rng.Range(1, l->divisor) : rng.Range(1, 2));
                    // Sale type 2 is always at 50 percent; otherwise about one line in five gets 5
                    // or 10.
                    int disc = saletype == 2 ? 50 : rng.Percent(20) ? int(rng.Pick(std::vector<int>{5, 10})) : 0;
                    lines.push_back({l, parts, disc});
                }
                if (lines.empty()) continue;
                int roll = int(rng.Range(0, 99));
                // Out of 100 rolls, 55 give payment 1, 35 give 2 and 10 give 8.
                int payment = roll < 55 ? 1 : roll < 90 ? 2 : 8;
                size_t k = size_t(rng.Next() % smen.size());
                int64_t avans = 0;
                PendingCard* card = nullptr;
                auto& open = unusedCards[di];
                // Each open card has a 40 percent chance, tried from the oldest. The loop ends
                // right after the erase, so the invalid iterator is not used again. The pointer
                // into cards stays good because new cards are added only after the day's receipts.
                for (auto it = open.begin(); it != open.end(); ++it)
                    if (rng.Percent(40)) {
                        card = &cards[*it];
                        open.erase(it);
                        break;
                    }
                if (card) payment = 8, avans = card->nominal;
                int64_t total = 0;
                int64_t id = w.Receipt(d, day, 40, smen[k], payment, saletype, lines, avans, Value(), &total);
                if (card) {
                    // A card is used up in one purchase: with a nominal of 100000 and a total of
                    // 60000, the amount paid is 60000 and the card is closed.
                    int64_t paid = std::min(card->nominal, total);
                    gifts.Row({card->num, card->iid, Money(card->nominal), card->saleId, card->saleDate, id,
                               w.On(day, 10 * 60 + r), Money(paid)});
                    card->saleId = 0;
                }
                if (rng.Percent(1)) {
                    // Annulled at once: the same lines come back.
                    w.Receipt(d, day, 41, smen[k], payment == 2 ? 2 : 1, saletype, lines, 0, Value(id));
                    // Leaving here keeps the annulled sale out of recentSales, so its goods cannot
                    // come back a second time.
                    continue;
                }
                // Purchases made with a gift card are not offered for return.
                if (!card)
                    for (auto& ln : lines) {
                        auto& rs = recentSales[di];
                        // Drops the oldest entry, so the list holds 51 at most.
                        if (rs.size() > 50) rs.erase(rs.begin());
                        // No lots are added during the receipts loop, so the pointer still gives a
                        // valid index.
                        rs.push_back({size_t(ln.lot - d.lots.data()), ln.parts, id, payment});
                    }
                if (rng.Percent(2) && !recentSales[di].empty()) {
                    SaleLine s = rng.Pick(recentSales[di]);
                    w.Receipt(d, day, 42, smen[k], s.payment == 2 ? 2 : 1, 1, {{&d.lots[s.lot], s.parts, 0}}, 0, Value(s.docId));
                    // Forgetting the recent sales ensures that one is not returned twice.
                    recentSales[di].clear();
                }
            }

            // Gift cards: sold every third day, used on later days.
            if (day % 3 == (d.depId % 3)) {
                const Good& gd = c.goods[size_t(rng.Pick(c.giftGoods))];
                Lot gl = w.NewLot(gd, 0, 1, day);
                // The lot is pushed before its address is taken, since the push may move the whole
                // vector.
                d.lots.push_back(gl);
                Lot* l = &d.lots.back();
                int64_t id = w.Receipt(d, day, 47, smen[0], rng.Percent(50) ? 1 : 2, 1, {{l, 1, 0}}, 0, Value());
                // Taken before the push, the size is the new card's index.
                unusedCards[di].push_back(cards.size());
                cards.push_back({"GC-" + std::to_string(100000 + c.giftCardNo++), gl.iid, gd.sprice, id,
                                 d.depId, w.On(day, 12 * 60)});
            }
            if (day == 28) {
                const Good& gd = c.goods[size_t(c.giftGoods[0])];
                // The lot starts empty, and subtype 48 adds one part to it.
                Lot gl = w.NewLot(gd, 0, 0, day);
                d.lots.push_back(gl);
                w.Receipt(d, day, 48, smen[0], 1, 1, {{&d.lots.back(), 1, 0}}, 0, Value());
            }

            // Transfers to the next department of the chain, received the same day.
            if (c.deps.size() > 1 && day % 7 == d.depId % 7) {
                // The last department sends to the first.
                Department& to = c.deps[(di + 1) % c.deps.size()];
                std::string no = "ПР-" + std::to_string(c.nextDocId);
                int64_t out = w.Doc(d, 13, Value(), day, to.depId, Value(), 2, Value(no));
                std::vector<std::pair<Lot, int64_t>> moved;
                for (int i = 0, num = 0; i < 3; ++i) {
                    Lot* l = PickLot(rng, d);
                    // The same iid is not moved twice, and num advances only for lines written, so
                    // the numbering has no gaps.
                    if (!l || std::any_of(moved.begin(), moved.end(), [&](auto& m) { return m.first.iid == l->iid; })) continue;
                    // A third of the stock, but at least one part: 10 gives 3 and 2 gives 1.
                    int64_t parts = std::max<int64_t>(1, l->stock / 3);
                    w.Item(out, ++num, *l, parts, -1);
                    l->stock -= parts;
                    moved.push_back({*l, parts});
                }
                int64_t in = w.Doc(to, 3, Value(), day, d.depId, Value(out), 2, Value(no));
                int num = 0;
                for (auto& [l, parts] : moved) {
                    w.Item(in, ++num, l, parts, 1);
                    // The receiver gets the lot under the same iid, holding only the moved parts.
                    // One lot may therefore sit in several entries and departments.
                    Lot copy = l;
                    copy.stock = parts;
                    to.lots.push_back(copy);
                }
            }

            // Repricing pairs.
            if (day == 12 || day == 24) {
                std::string no = "ПЦ-" + std::to_string(c.nextDocId);
                int64_t wd = w.Doc(d, 12, Value(), day, Value(), Value(), 2, Value(no));
                int64_t rd = w.Doc(d, 2, Value(), day, Value(), Value(), 2, Value(no));
                for (int i = 1; i <= 2; ++i) {
                    Lot* l = PickLot(rng, d);
                    if (!l || l->sprice == 0) continue;
                    // The copy keeps the old stock and prices after the lot is emptied, for the
                    // new lot and both lines.
                    Lot old = *l;
                    w.Item(wd, i, old, old.stock, -1);
                    l->stock = 0;
                    Lot nl = w.NewLot(c.goods[size_t(old.good)], old.partId, 0, day, Value(old.iid), &old);
                    // Set in parts, because what remains need not be a whole number of packs.
                    nl.stock = old.stock;
                    nl.supplier = old.supplier;
                    w.Item(rd, i, nl, nl.stock, 1, 0, 0, 0, 0, Value(old.iid));
                    d.lots.push_back(nl);
                }
            }

            // Returns to suppliers.
            if (day % 10 == 9) {
                Lot* l = PickLot(rng, d);
                // Only lots from a supplier receipt have a partId, and it becomes the reference of
                // the return document.
                if (l && l->partId > 0) {
                    int64_t id = w.Doc(d, 11, Value(111 + int(rng.Range(0, 2))), day,
                                       l->supplier, Value(l->partId));
                    options.Row({id, "Возврат по претензии", Null{}, 1, 0, "ВК-" + std::to_string(id),
                                 w.On(day)});
                    int64_t parts = std::max<int64_t>(1, l->stock / 2);
                    w.Item(id, 1, *l, parts, -1);
                    l->stock -= parts;
                }
            }

            // Write-offs of the several subtypes; 310 brings goods back.
            if (day % 5 == 0) {
                // The subtype rotates by day and department: department 1 uses 313 on day 5 and
                // 310 on day 15.
                int sub = wo[(day / 5 + d.depId) % 6];
                int sign = sub == 310 ? 1 : -1;
                int64_t id = w.Doc(d, 20, sub, day, Value(), Value());
                options.Row({id, "Акт списания", Null{}, 0, 0, Null{}, Null{}});
                for (int i = 1; i <= 2; ++i) {
                    Lot* l = PickLot(rng, d);
                    if (!l) continue;
                    w.Item(id, i, *l, 1, sign);
                    l->stock += sign;
                }
            }
            if (day == 17) {  // a draft: not booked, moves nothing
                int64_t id = w.Doc(d, 20, 313, day, Value(), Value(), 0);
                // The line is written but the lot's stock stays as it is.
                if (Lot* l = PickLot(rng, d)) w.Item(id, 1, *l, 1, -1);
            }

            // Inventory with shortages and surpluses.
            if (day == 26) {
                int64_t id = w.Doc(d, 19, 191, day, Value(), Value());
                std::vector<int64_t> seen;
                int num = 0;
                for (int i = 0; i < 12; ++i) {
                    Lot* l = PickLot(rng, d);
                    // Compared by iid rather than by address, since transfers can leave a
                    // department with two entries of one lot.
                    if (!l || std::find(seen.begin(), seen.end(), l->iid) != seen.end()) continue;
                    seen.push_back(l->iid);
                    int64_t counted = std::max<int64_t>(0, l->stock + rng.Range(-2, 1));
                    // The book quantity is saved before counted replaces it. The document line
                    // holds the full count, so the shortage or surplus is the difference between
                    // the two rows.
                    invent.Row({id, l->iid, l->stock});
                    w.Item(id, ++num, *l, counted, 1);
                    l->stock = counted;
                }
            }

            // Wholesale and its return.
            if (d.depId % 2 == 1 && (day == 8 || day == 22)) {
                // One index serves both clients and contracts, so the two lists must match in
                // order and length, and clients must not be empty.
                size_t ci = size_t(rng.Next() % c.clients.size());
                int64_t id = w.Doc(d, 16, Value(), day, c.clients[ci], Value());
                opt.Row({id, c.contracts[ci], w.On(day, 14 * 60), "СФ-О" + std::to_string(id),
                         w.On(day), "г. Москва, ул. Больничная, д. 1", 0, "А123ВС77",
                         "Водителев В.В.", "+7 495 000-00-00", "Заведующая", "Аптекарева А.А."});
                for (int i = 1; i <= 3; ++i) {
                    Lot* l = PickLot(rng, d);
                    if (!l) continue;
                    int64_t parts = std::min<int64_t>(l->stock, l->divisor * rng.Range(1, 3));
                    w.Item(id, i, *l, parts, -1);
                    l->stock -= parts;
                }
                wholesaleDoc[di] = id;
            }
            // Departments with depId % 4 == 1 are odd, so they have just sold wholesale on day 22,
            // and this return refers to that document.
            if (d.depId % 4 == 1 && day == 23 && wholesaleDoc[di]) {
                Lot* l = PickLot(rng, d);
                if (l) {
                    int64_t id = w.Doc(d, 6, Value(), day, c.clients[0], Value(wholesaleDoc[di]));
                    w.Item(id, 1, *l, 1, 1);
                    l->stock += 1;
                }
            }
        }
        // The inserters stay in use after a commit. If a later step fails, the days committed so
        // far remain in the database.
        if (day % 3 == 0) g.Commit();
      }
      daysBefore += w.month.days;
    }
    // Used cards got their row at payment; those left over are written now with empty payment
    // fields, so each card has one row.
    for (auto& pc : cards)
        if (pc.saleId)
            gifts.Row({pc.num, pc.iid, Money(pc.nominal), pc.saleId, pc.saleDate, Null{}, Null{}, Null{}});
    g.Commit();
}

}  // namespace hostdb
