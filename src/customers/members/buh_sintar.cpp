// TdmBuhSintar (export code 13): one dBase III table (code page 866), named
// after today "yyyymmdd.dbf", of the documents in sintar_documents.h.
//
// Records: a document of DOCTYPE 95 to 99 gets a document record on its first
// row: its own columns without the line columns, and the totals of the
// document-sum query (payments NALSUM, BNALSUM, AVNSSUM and the sums SSUM,
// SNDS, RSUM, SNDSR, DSCSUM of all its lines). Every row but those of 95 and
// 96 then gets a line record with all its columns and IBAROLD, the lot the
// row's lot (IBAR) was repriced from, taken from the item query. So a sale
// receipt of two lines gives three records, an advance deposit one, a
// supplier receipt one per line. The result counts query rows.
#include <optional>
#include <unordered_map>

#include "customers/dbf_copy_exporter.h"
#include "customers/doc_sums.h"
#include "customers/members/members.h"
#include "customers/members/sintar_documents.h"
#include "infra/db/close_on_exit.h"
#include "infra/errors.h"
#include "infra/format.h"

namespace lgx {

namespace {

const std::string& SintarSql() {
    static const std::string sql = "select\n  D.DOC_ID,\n" + std::string(SintarDocTypeColumn()) + R"SQL(,
  D.DOCNO as DOCNUM,
  D.DOCDATE,
  coalesce(PA.INVOICE_NUM, D.INVOICE_NUM) as INVNUM,
  coalesce(PA.INVOICE_DATE, D.INVOICE_DATE) as INVDATE,
  coalesce(PA.FACTURA_NUM, OP.FACTURA_NUM, DOP.FIX_INVOICE_NUM) as DOCENUM,
  P.INN as CNTRINN,
  P.KPP as CNTRKPP,
  P.PARTNER_NAME as CNTRNAME,
  P.CONTRACTNO as DOGNUM,
  P.CONTRACTDATE as DOGDATE,
  CT.CONTRACTNO as CONTRNUM,
  CT.CONTRACTDATE as CONTRDT,
  DEP.DEP_NAME as SKLAD,
  iif(P.PARTNERTYPE = 1, P.PARTNER_NAME, null) as SKLAD2,
  cast(DI.NDS as integer) as NDS,
  MED.MED_NAME as PRODNAME,
  MED.MED_ID as PRODID,
  I.SERIA as SNUM,
  I.VALID_DATE as SXP,
  DI.ZNAK * DI.FLOATQTTY as "COUNT",
  DI.ZNAK * DI.SSUM as SSUM,
  DI.ZNAK * DI.SNDSSUM as SNDS,
  DI.ZNAK * DI.RSUM as RSUM,
  DI.ZNAK * DI.NDSSUM as SNDSR,
  DI.ZNAK * DI.DISCSUM as DSCSUM,
  K.KKM_NUM as ZKKM,
  V.VENDOR_NAME as MANUFACT,
  coalesce(I.IVBARCODE, MED.VBARCODE) as BARCODE,
  cast(DI.IID as varchar(13)) as IBAR,
  MED.ISGV,
  I.HAS_TAGS,
  I.VPRICE,
  I.REGPRICE,
  MED.GTIN,
  I.SERT_NUM
)SQL" + std::string(SintarDocumentsFrom());
    return sql;
}

// Payments of the receipt and the sums of all its lines, as magnitudes.
const std::string_view kDocSumSql = R"SQL(select
  max(B.CACHE_PAY) as NALSUM,
  max(B.E_PAY) as BNALSUM,
  max(B.AVANS_PAY) as AVNSSUM,
  sum(DI.ZNAK * DI.SSUM) as SSUM,
  sum(DI.ZNAK * DI.SNDSSUM) as SNDS,
  sum(DI.ZNAK * DI.RSUM) as RSUM,
  sum(DI.ZNAK * DI.NDSSUM) as SNDSR,
  sum(DI.ZNAK * DI.DISCSUM) as DSCSUM
from DOCITEM DI
  left join BILLS B on B.DOC_ID = DI.DOC_ID
where DI.DOC_ID = :DOC_ID)SQL";

// The lot a repricing (type 2) made IID from: the line of the paired
// withdrawal (type 12: same department, day and number) that took the old lot.
// Only a lot made by a repricing names an old lot, which spares the search of
// the lines for every other lot.
const std::string_view kItemSql = R"SQL(select first 1 W.IID as OLD_IID
from ITEMS I
  join DOCITEM R on R.IID = I.IID
  join DOCS RD on RD.DOC_ID = R.DOC_ID
  join DOCS WD on WD.DEP_ID = RD.DEP_ID and WD.DOCDATE = RD.DOCDATE and WD.DOCNO = RD.DOCNO
    and WD.DOCTYPE = 12
  join DOCITEM W on W.DOC_ID = WD.DOC_ID and W.IID = R.OLD_IID
where I.IID = :IID and I.OLD_IID is not null and RD.DOCTYPE = 2
order by WD.DOC_ID, W.NUM)SQL";

// Columns that describe a goods line; the document record goes without them.
const std::set<std::string> kLineColumns = {"NDS",  "PRODNAME", "PRODID", "SNUM", "SXP",   "BARCODE", "IBAR",
                                            "COUNT", "SSUM",    "SNDS",   "RSUM", "SNDSR", "DSCSUM"};

std::set<std::string> DocRecordHidden() {
    std::set<std::string> hidden = kLineColumns;
    hidden.insert("DOC_ID");
    return hidden;
}

// The lot the item query names for a lot, asked once per lot and run.
class TOldLots {
public:
    explicit TOldLots(TIBCQueryEx& q) : q_(q) {}

    // Text of the lot IID was repriced from; empty when it was not.
    const std::string& Of(int64_t iid) {
        auto it = known_.find(iid);
        if (it != known_.end()) return it->second;
        std::string old;
        q_.Close();
        q_.ParamByName("IID").SetValue(Value(iid));
        {
            TCloseOnExit<TIBCQueryEx> close(q_);
            q_.Open();
            if (!q_.Eof() && q_.FieldCount() > 0 && !q_.Fields(0).IsNull()) old = q_.Fields(0).AsString();
        }
        return known_.emplace(iid, std::move(old)).first->second;
    }

private:
    TIBCQueryEx& q_;
    std::unordered_map<int64_t, std::string> known_;
};

// IBAR holds the lot's id as text.
std::optional<int64_t> WholeNumber(TField& f) {
    if (f.IsNull()) return std::nullopt;
    const std::string s = f.AsString();
    auto n = TryStrToInt(s);
    if (!n) throw ELgxError("IBAR не является целым числом: " + s);
    return n;
}

// Posts the appended record that fill sets, or cancels it when fill fails.
template <class Fill>
void AddRecord(TDbfTable& t, Fill&& fill) {
    t.Append();
    try {
        fill();
    } catch (...) {
        t.Cancel();
        throw;
    }
    t.Post();
}

constexpr size_t kWriteBuffer = 64 * 1024;

class TdmBuhSintar final : public TDbfCopyExporter {
public:
    TdmBuhSintar() : TDbfCopyExporter(TColumnCopy::VisibleNonNull, {"DOC_ID"}),
                     docCopier_(TColumnCopy::VisibleNonNull, DocRecordHidden()) {}
    std::string OutFileName() const override { return RunText("yyyymmdd") + ".dbf"; }

protected:
    std::string_view SqlText() const override { return SintarSql(); }
    std::string_view SqlDocSumText() const override { return kDocSumSql; }
    std::string_view SqlItemText() const override { return kItemSql; }
    const TDbfTableDef& TableDef() const override {
        static const TDbfTableDef def = DbfTableDef(
            TDbfVersion::DBase3, true,
            "DOCTYPE N(9), DOCNUM C(20), DOCDATE D, INVNUM C(20), INVDATE D, DOCENUM C(20), CNTRINN C(20), "
            "CNTRKPP C(10), CNTRNAME C(100), DOGNUM C(30), DOGDATE D, CONTRNUM C(30), CONTRDT D, SKLAD C(60), "
            "SKLAD2 C(50), NDS N(5), PRODNAME C(120), PRODID N(15), SNUM C(100), SXP D, COUNT N(15,3), "
            "SSUM N(15,2), SNDS N(15,2), RSUM N(15,2), SNDSR N(15,2), DSCSUM N(15,2), ZKKM C(30), "
            "AVNSSUM N(15,2), BNALSUM N(15,2), NALSUM N(15,2), MANUFACT C(150), BARCODE C(13), IBAR C(13), "
            "IBAROLD C(13), ISGV N(1), HAS_TAGS N(1), VPRICE N(12,2), REGPRICE N(12,2), GTIN C(14), "
            "SERT_NUM C(80)");
        return def;
    }

    void DoExportInt() override {
        const std::string name = OutFileName();
        const std::string path = FreshTempFile(name);
        TIBCQueryEx& q = Query();
        TDocSums sums(DocSumQuery(), "DOC_ID");
        TOldLots oldLots(ItemQuery());
        TDbfTable table;
        TCloseOnExit<TIBCQueryEx> closeQuery(q);
        copier_.Reset();
        docCopier_.Reset();

        q.Open();
        DefineDbfTable(table, TableDef(), path, FEncoder);
        table.SetWriteBuffer(kWriteBuffer);
        table.Create();
        TField& docId = q.FieldByName("DOC_ID");
        TField& docType = q.FieldByName("DOCTYPE");
        TField& ibar = q.FieldByName("IBAR");
        const int ibarOld = table.FieldIndex("IBAROLD");

        const int64_t total = static_cast<int64_t>(q.RecordCount());
        int64_t count = 0;
        std::optional<int64_t> prevDoc;
        for (q.First(); !q.Eof(); q.Next()) {
            const int64_t id = docId.AsInteger();
            const int64_t type = docType.AsInteger();
            if (prevDoc != id && type >= 95 && type <= 99) {
                AddRecord(table, [&] {
                    docCopier_.Copy(q, table);
                    sums.Fetch(id);
                    sums.SetFields(table);
                });
            }
            prevDoc = id;
            if (type != 95 && type != 96) {
                AddRecord(table, [&] {
                    copier_.Copy(q, table);
                    if (const auto iid = WholeNumber(ibar)) {
                        const std::string& old = oldLots.Of(*iid);
                        if (!old.empty()) table.SetText(ibarOld, old);
                    }
                });
            }
            ++count;
            Progress(total, count);
        }
        table.Close();
        q.Close();

        if (count == 0) {
            NothingToExport();
            return;
        }
        Exported(count, CopyToOutput(path, name));
    }

private:
    TRecordCopier docCopier_;
};

}  // namespace

std::unique_ptr<TCustomerExporter> CreateBuhSintar() { return std::make_unique<TdmBuhSintar>(); }

}  // namespace lgx
