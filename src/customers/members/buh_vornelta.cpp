// TdmBuhVornelta (export code 14): one dBase III table (Windows-1251) per
// document, built in the working folder <temp>/ZRV/Ledgrix/ (made and emptied
// at the start) and copied to the output folder as one set when all are
// written: every file replaces its target, or none does. The
// query gives every goods line of the documents 1, 2, 3, 11, 13, 16, 19, 20 and
// of the sale receipts of the period, sorted by the document key SDOC_ID (a
// retail document is a cash register's shift), with PREF (the document kind)
// and SDOC_DATE (its closing date). File names:
//   PREF + "_" + run time "YYYYMMDDHHNN" + "_" + SDOC_ID + ".dbf"              (PREF "РТ")
//   PREF + "_" + run time "YYYYMMDDHHNN" + "_" + SDOC_DATE + "_" + SDOC_ID + ".dbf"
// A transfer without its other side is a warning in the result, not a stop.
// The field meanings are listed with the layout below.
#include "customers/customer_module.h"
#include "customers/dbf_table_def.h"
#include "customers/members/members.h"
#include "customers/record_copy.h"
#include "customers/work_folder.h"
#include "infra/db/close_on_exit.h"
#include "infra/utils.h"

namespace lgx {

namespace {

const std::string_view kSql = R"SQL(select * from (
select
  cast(D.DOC_ID as varchar(20)) as SDOC_ID,
  cast(case D.DOCTYPE when 1 then 'ПП' when 11 then 'ВП' when 16 then 'РО' when 20 then 'СП'
    when 2 then 'ПЦ' when 3 then 'ДП' when 13 then 'ДР' else 'ИН' end as varchar(2)) as PREF,
  FDT(coalesce(D.CLOSEDATE, cast(D.DOCDATE as timestamp)), 'ddmmyyyy') as SDOC_DATE,
  DI.NUM as LINE_NUM,
  D.DOCNO as P001,
  PD.BUH_CODE as P002,
  T.LABEL as P003,
  D.DOCDATE as P004,
  DEP.DEP_NAME as P005,
  P.INN as P006,
  P.KPP as P007,
  P.PARTNER_NAME as P008,
  F.INN as P009,
  F.KPP as P010,
  F.FIRM_NAME as P011,
  P.BUH_CODE as P012,
  iif(D.DOCTYPE in (3, 13), P.PARTNER_NAME, null) as P013,
  iif(D.DOCTYPE in (3, 13), P.BUH_CODE, null) as P014,
  cast(case D.DOCTYPE when 1 then 'Поступление' when 11 then 'ВозвратПоставщику' when 16 then 'РеализацияТиУ'
    when 20 then 'СписаниеТиУ' when 2 then 'ПереоценкаПриход' when 3 then 'ПеремещениеТиУПриход'
    when 13 then 'ПеремещениеТиУРасход' else 'Инвентаризация' end as varchar(30)) as P015,
  MED.MED_NAME as P016,
  MED.MED_ID as P017,
  V.VENDOR_NAME as P018,
  U.UNIT_NAME as P019,
  coalesce(I.IVBARCODE, MED.VBARCODE) as P020,
  DI.IID as P021,
  I.SERIA as P022,
  I.SERT_NUM as P023,
  I.VALID_DATE as P024,
  I.SPRICE as P025,
  I.SNDSSUME as P026,
  I.RPRICE as P027,
  MED.ISGV as P028,
  I.REGPRICE as P029,
  iif(D.DOCTYPE = 19, (DI.QTTY - coalesce(ST.QTTY, 0)) / cast(I.DIVISOR as numeric(18,3)), DI.ZNAK * DI.FLOATQTTY) as P030,
  iif(D.DOCTYPE = 19, round((DI.QTTY - coalesce(ST.QTTY, 0)) * I.SPRICE / cast(I.DIVISOR as numeric(18,4)), 2), DI.ZNAK * DI.SSUM) as P031,
  iif(D.DOCTYPE = 19, round((DI.QTTY - coalesce(ST.QTTY, 0)) * I.SNDSSUME / cast(I.DIVISOR as numeric(18,4)), 2), DI.ZNAK * DI.SNDSSUM) as P032,
  iif(D.DOCTYPE = 19, round((DI.QTTY - coalesce(ST.QTTY, 0)) * I.RPRICE / cast(I.DIVISOR as numeric(18,4)), 2), DI.ZNAK * DI.RSUM) as P033,
  iif(D.DOCTYPE = 3,
      (select sum(-X.RSUM) from DOCITEM X where X.DOC_ID = D.REF_ID and X.IID = DI.IID),
      iif(D.DOCTYPE = 13,
          (select sum(X.RSUM) from DOCS CD join DOCITEM X on X.DOC_ID = CD.DOC_ID
           where CD.REF_ID = D.DOC_ID and CD.DOCTYPE = 3 and CD.STATUS = 2 and X.IID = DI.IID),
          null)) as P034,
  iif(D.DOCTYPE = 19, 0, DI.ZNAK * DI.DISCSUM) as P035,
  cast(DI.NDS as integer) as P036,
  iif(D.DOCTYPE = 19, null, DI.ZNAK * DI.NDSSUM) as P037,
  iif(D.DOCTYPE = 19, null, DI.ZNAK * DI.ASUM) as P038,
  DO.COMMENT as P039,
  D.INVOICE_NUM as P040,
  D.INVOICE_DATE as P041,
  D.DOC_ID as P042,
  cast(D.CLOSEDATE as date) as P045,
  I.MADEDATE as P049,
  I.SERT_DATE as P050,
  I.GTD as P051,
  PT.FACTURA_NUM as P053,
  P.CONTRACTNO as P054,
  TS.LABEL as P055,
  P.CONTRACTDATE as P056
from DOCS D
  join DEPARTMENT DEP on DEP.DEP_ID = D.DEP_ID
  left join FIRMS F on F.FIRM_ID = DEP.FIRM_ID
  left join PARTNERS PD on PD.PARTNER_ID = D.DEP_ID
  join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  join ITEMS I on I.IID = DI.IID
  join MEDICINE MED on MED.MED_ID = I.MED_ID
  left join VENDOR V on V.VENDOR_ID = MED.VENDOR_ID
  left join UNITS U on U.UNIT_ID = MED.UNIT_ID
  left join DOCTYPES T on T.DOCTYPE = D.DOCTYPE
  left join DOCTYPES TS on TS.DOCTYPE = D.SUBTYPE
  left join PARTNERS P on P.PARTNER_ID = D.PARTNER_ID
  left join PARTIES PT on PT.PART_ID = I.PART_ID
  left join DOCOPTIONS DO on DO.DOC_ID = D.DOC_ID
  left join INVENTSTOCK ST on ST.DOC_ID = DI.DOC_ID and ST.IID = DI.IID and D.DOCTYPE = 19
where D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2 and D.DOCTYPE in (1, 2, 3, 11, 13, 16, 19, 20)
  &SDEPS &SMEDKINDS
union all
select
  'S' || KS.SMEN_ID,
  cast('РТ' as varchar(2)),
  FDT(coalesce(KS.CLOSEDATE, cast(D.DOCDATE as timestamp)), 'ddmmyyyy'),
  DI.NUM,
  cast(KS.SMENNO as varchar(20)),
  PD.BUH_CODE,
  T.LABEL,
  D.DOCDATE,
  DEP.DEP_NAME,
  null, null, null,
  F.INN, F.KPP, F.FIRM_NAME,
  null, null, null,
  cast('РозничнаяПродажа' as varchar(30)),
  MED.MED_NAME, MED.MED_ID, V.VENDOR_NAME, U.UNIT_NAME, coalesce(I.IVBARCODE, MED.VBARCODE), DI.IID,
  I.SERIA, I.SERT_NUM, I.VALID_DATE, I.SPRICE, I.SNDSSUME, I.RPRICE, MED.ISGV, I.REGPRICE,
  -DI.FLOATQTTY, -DI.SSUM, -DI.SNDSSUM, -DI.RSUM,
  null,
  -DI.DISCSUM,
  cast(DI.NDS as integer),
  -DI.NDSSUM, -DI.ASUM,
  null, null, null,
  D.DOC_ID,
  cast(D.CLOSEDATE as date),
  I.MADEDATE, I.SERT_DATE, I.GTD,
  null, null,
  TS.LABEL,
  null
from DOCS D
  join BILLS BL on BL.DOC_ID = D.DOC_ID
  join KM_SMEN KS on KS.SMEN_ID = BL.SMEN_ID
  join DEPARTMENT DEP on DEP.DEP_ID = D.DEP_ID
  left join FIRMS F on F.FIRM_ID = DEP.FIRM_ID
  left join PARTNERS PD on PD.PARTNER_ID = D.DEP_ID
  join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  join ITEMS I on I.IID = DI.IID
  join MEDICINE MED on MED.MED_ID = I.MED_ID
  left join VENDOR V on V.VENDOR_ID = MED.VENDOR_ID
  left join UNITS U on U.UNIT_ID = MED.UNIT_ID
  left join DOCTYPES T on T.DOCTYPE = D.DOCTYPE
  left join DOCTYPES TS on TS.DOCTYPE = D.SUBTYPE
where D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2 and D.DOCTYPE = 40 and D.SUBTYPE = 40
  and not exists (select 1 from DOCS A where A.REF_ID = D.DOC_ID and A.DOCTYPE = 40 and A.SUBTYPE = 41 and A.STATUS = 2)
  &SDEPS &SMEDKINDS &SKKM_EXCLUDE
) R
order by R.SDOC_ID, R.P042, R.LINE_NUM)SQL";

// P001 number  P002 department code  P003 document kind  P004 date  P005 department
// P006-P008 partner INN, KPP, name  P009-P011 the firm's INN, KPP, name  P012 partner code
// P013/P014 other department of a transfer and its code  P015 operation  P016/P017 goods
// and code  P018 manufacturer  P019 unit  P020 barcode  P021 lot  P022 series
// P023 certificate  P024 expiry  P025-P027 purchase price, its VAT, retail price
// P028 vital drug  P029 registered price  P030 quantity  P031/P032 purchase sum and VAT
// P033 retail sum  P034 the other side of a transfer (retail sum)  P035 discount
// P036 VAT rate  P037 VAT in the retail sum  P038 sum after discount  P039 comment
// P040/P041 invoice  P042 document id  P045 closing date  P049 made  P050 certificate
// date  P051 customs declaration  P053 invoice-factura  P054/P056 contract  P055 subtype
const TDbfTableDef& VorneltaTable() {
    static const TDbfTableDef def = DbfTableDef(
        TDbfVersion::DBase3, false,
        "P001 C(20), P002 C(12), P003 C(20), P004 D, P005 C(100), P006 C(12), P007 C(9), P008 C(60), P009 C(12), "
        "P010 C(9), P011 C(60), P012 C(10), P013 C(60), P014 C(10), P015 C(30), P016 C(120), P017 N(12), "
        "P018 C(60), P019 C(20), P020 C(13), P021 N(12), P022 C(50), P023 C(100), P024 D, P025 N(15,2), "
        "P026 N(15,2), P027 N(15,2), P028 L, P029 N(15,2), P030 N(15,3), P031 N(15,2), P032 N(15,2), "
        "P033 N(15,2), P034 N(15,2), P035 N(15,2), P036 N(5), P037 N(15,2), P038 N(15,2), P039 C(100), "
        "P040 C(20), P041 D, P042 N(19), P043 N(15,2), P044 N(15,2), P045 D, P046 C(12), P047 C(12), P048 D, "
        "P049 D, P050 D, P051 C(20), P053 C(20), P054 C(20), P055 C(20), P056 D");
    return def;
}

class TdmBuhVornelta final : public TCustomerModule {
public:
    std::vector<TNamedDbfTable> DbfTables() const override {
        return {{"<вид>_" + RunText("YYYYMMDDHHNN") + "_<дата>_<документ>.dbf", &VorneltaTable()}};
    }

protected:
    std::string_view SqlText() const override { return kSql; }

    void DoExportInt() override {
        TWorkFolder folder(NormalDir(TempDir()) + "ZRV" + kPathDelim + "Ledgrix" + kPathDelim);
        const std::string stamp = RunText("YYYYMMDDHHNN");
        TIBCQueryEx& q = Query();
        TCloseOnExit<TIBCQueryEx> closeQuery(q);
        TDbfTable table;
        TRecordCopier copier(TColumnCopy::WithField);
        int files = 0;
        std::vector<TWrittenFile> written;  // file names and their rows, in the order made
        std::string current, warnings;

        q.Open();
        const int64_t total = static_cast<int64_t>(q.RecordCount());
        int64_t pos = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            const std::string key = q.FBN("SDOC_ID").AsString();
            if (!table.Active() || key != current) {
                if (table.Active()) {
                    table.Close();
                    ++files;
                }
                current = key;
                const std::string pref = q.FBN("PREF").AsString();
                const std::string name = pref + "_" + stamp + "_" +
                                         (pref == "РТ" ? key : q.FBN("SDOC_DATE").AsString() + "_" + key) + ".dbf";
                DefineDbfTable(table, VorneltaTable(), folder.FreshFile(name), FEncoder);
                table.Create();
                written.push_back({name, 0});
                copier.Reset();
            }
            table.Append();
            try {
                copier.Copy(q, table);
            } catch (...) {
                table.Cancel();
                throw;
            }
            table.Post();
            ++written.back().Records;
            const std::string op = q.FBN("P015").AsString();
            if ((op == "ПеремещениеТиУПриход" || op == "ПеремещениеТиУРасход") && q.FBN("P034").IsNull())
                warnings += (warnings.empty() ? "" : " .") +
                            std::string("Не найден документ \"Переброска\" для документа \"Поступление\" №") +
                            q.FBN("P001").AsString() + "(ИД " + current + ")";
            Progress(total, ++pos);
        }
        if (table.Active()) {
            table.Close();
            ++files;
        }
        q.Close();

        if (files == 0) {
            NothingToExport();
            return;
        }
        // Every document's file replaces its target, or none does.
        std::vector<std::string> notes = CopySetToOutput(folder.Dir(), written);
        std::string status = "  Выгружено " + std::to_string(files) + " документов.";
        if (!warnings.empty()) status += " ВНИМАНИЕ!!! " + warnings;
        folder.Clear();
        FOutcome = ExportOutcome::Done(std::move(status), std::move(written),
                                       "Выгружено файлов : " + std::to_string(files));
        FOutcome.Notes = std::move(notes);
    }
};

}  // namespace

std::unique_ptr<TCustomerExporter> CreateBuhVornelta() { return std::make_unique<TdmBuhVornelta>(); }

}  // namespace lgx
