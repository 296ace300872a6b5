// TdmNemsar (export code 21): the period's supplier receipts and returns,
// transfers and retail sales as a semicolon-separated Windows-1251 file,
// today "yymmdd" + ".csv": a document line "ДК;..." for each document, then a
// table line "ТЧ;..." for each of its goods lines, every line ended by CR LF.
//
// Retail is one document per department, day and payment class (98 cash, 97
// mixed, 99 any other kind), its lines summed per payment kind, goods, unit,
// price and VAT rate: the kinds of class 99 (card, 3, 0, ...) keep a line each,
// in the order of the kinds after goods, price, VAT rate and unit. The mixed
// document's line carries the document's non-cash and cash sums.
// On purpose the receipt lines are summed by their ids first (payment kind,
// day, department, goods, price, VAT rate) and the department, goods and unit
// are joined to the sums: on a whole chain the lookups and the grouping sort
// then work on a few narrow rows per day instead of on every receipt line.
// A text value never holds the separator nor a line break: a ";", a CR LF, a
// CR or an LF in it is written as a blank, so every line starts with "ДК;" or
// "ТЧ;" and keeps its kind's columns. What Windows-1251 cannot hold meets the
// run's encoder like every other file's text (its nearest equivalent, "?"
// where there is none, the value noted by its column and line), every value
// encoded on its own so that the record names it.
#include <string>

#include "customers/customer_module.h"
#include "customers/members/members.h"
#include "infra/db/close_on_exit.h"
#include "infra/errors.h"
#include "infra/format.h"
#include "pattern/expr/value_format.h"
#include "platform/files.h"
#include "platform/replacing_file.h"

namespace lgx {

namespace {

const std::string_view kSql = R"SQL(select
  R.DOCTYPE, R.SDOC_ID, R.SDOCTYPE, R.DOCDATE, R.DEP_NAME, R.DOC_NUM, R.CONTR_NAME, R.CONTR_INN,
  R.MED_NAME, R.UNIT_NAME, R.PRICE, R.NDS, R.SQTTY, R.SNDS, R.NALSUM, R.BNALSUM
from (
  select
    cast(D.DOCTYPE as integer) as DOCTYPE,
    cast(D.DOC_ID as varchar(40)) as SDOC_ID,
    cast(iif(D.DOCTYPE = 1, 'ПТ', 'ВТ') as varchar(2)) as SDOCTYPE,
    D.DOCDATE,
    DP.DEP_NAME,
    D.DOCNO as DOC_NUM,
    P.PARTNER_NAME as CONTR_NAME,
    P.INN as CONTR_INN,
    MED.MED_NAME,
    U.UNIT_NAME,
    I.RPRICE as PRICE,
    cast(DI.NDS as integer) as NDS,
    DI.FLOATQTTY as SQTTY,
    cast(DI.SNDSSUM as numeric(18,4)) as SNDS,
    cast(null as numeric(18,2)) as NALSUM,
    cast(null as numeric(18,2)) as BNALSUM,
    DI.NUM as LINE_NO,
    cast(null as integer) as PAYMENT,
    MED.MED_ID
  from DOCS D
    join DEPARTMENT DP on DP.DEP_ID = D.DEP_ID
    join DOCITEM DI on DI.DOC_ID = D.DOC_ID
    join ITEMS I on I.IID = DI.IID
    join MEDICINE MED on MED.MED_ID = I.MED_ID
    left join UNITS U on U.UNIT_ID = MED.UNIT_ID
    left join PARTNERS P on P.PARTNER_ID = D.PARTNER_ID
  where D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2
    and ((D.DOCTYPE = 1 and D.SUBTYPE is null) or D.DOCTYPE = 11) &SDEPS
  union all
  select
    cast(13 as integer),
    cast(D.DOC_ID as varchar(40)),
    cast('СП' as varchar(2)),
    D.DOCDATE,
    DP.DEP_NAME,
    D.DOCNO,
    P.PARTNER_NAME,
    P.INN,
    MED.MED_NAME,
    U.UNIT_NAME,
    I.RPRICE,
    cast(DI.NDS as integer),
    DI.FLOATQTTY,
    cast(DI.SNDSSUM as numeric(18,2)),
    cast(null as numeric(18,2)),
    cast(null as numeric(18,2)),
    DI.NUM,
    cast(null as integer),
    MED.MED_ID
  from DOCS D
    join DEPARTMENT DP on DP.DEP_ID = D.DEP_ID
    join DOCITEM DI on DI.DOC_ID = D.DOC_ID
    join ITEMS I on I.IID = DI.IID
    join MEDICINE MED on MED.MED_ID = I.MED_ID
    left join UNITS U on U.UNIT_ID = MED.UNIT_ID
    left join PARTNERS P on P.PARTNER_ID = D.PARTNER_ID
  where D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2 and D.DOCTYPE = 13 &SDEPS
  union all
  select
    X.DOCTYPE,
    cast(X.DOCTYPE || '_' || X.SDAY || '_' || X.DEP_ID as varchar(40)),
    X.SDOCTYPE,
    X.DOCDATE,
    DP.DEP_NAME,
    cast(null as varchar(20)),
    cast(null as varchar(60)),
    cast(null as varchar(20)),
    MED.MED_NAME,
    U.UNIT_NAME,
    X.PRICE,
    X.NDS,
    -X.QTTY,
    cast(-X.NDSSUM as numeric(18,2)),
    sum(X.CASH) over (partition by X.DOCTYPE, X.SDAY, X.DEP_ID),
    sum(X.NONCASH) over (partition by X.DOCTYPE, X.SDAY, X.DEP_ID),
    cast(null as integer),
    X.PAYMENT,
    X.MED_ID
  from (
    select
      cast(case BL.PAYMENT when 1 then 98 when 8 then 97 else 99 end as integer) as DOCTYPE,
      cast(case BL.PAYMENT when 1 then 'РН' when 8 then 'РД' else 'РК' end as varchar(2)) as SDOCTYPE,
      cast(BL.PAYMENT as integer) as PAYMENT,
      extract(year from D.DOCDATE) * 10000 + extract(month from D.DOCDATE) * 100
        + extract(day from D.DOCDATE) as SDAY,
      D.DOCDATE, D.DEP_ID, I.MED_ID,
      I.RPRICE as PRICE, cast(DI.NDS as integer) as NDS,
      sum(DI.FLOATQTTY) as QTTY, sum(DI.NDSSUM) as NDSSUM,
      sum(-DI.ZNAK * DI.CACHE_PAY) as CASH,
      sum(-DI.ZNAK * (DI.E_PAY + DI.AVANS_PAY)) as NONCASH
    from DOCS D
      join BILLS BL on BL.DOC_ID = D.DOC_ID
      join KM_SMEN KS on KS.SMEN_ID = BL.SMEN_ID
      join DOCITEM DI on DI.DOC_ID = D.DOC_ID
      join ITEMS I on I.IID = DI.IID
    where D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2 and D.DOCTYPE = 40
      and (D.SUBTYPE = 42
           or (D.SUBTYPE = 40 and not exists (select 1 from DOCS A where A.REF_ID = D.DOC_ID
                                              and A.DOCTYPE = 40 and A.SUBTYPE = 41 and A.STATUS = 2)))
      &SDEPS &SKKM_EXCLUDE
    group by BL.PAYMENT, D.DOCDATE, D.DEP_ID, I.MED_ID, I.RPRICE, DI.NDS
  ) X
    join DEPARTMENT DP on DP.DEP_ID = X.DEP_ID
    join MEDICINE MED on MED.MED_ID = X.MED_ID
    left join UNITS U on U.UNIT_ID = MED.UNIT_ID
) R
order by R.DOCTYPE, R.SDOC_ID, R.LINE_NO, R.MED_NAME, R.PRICE, R.NDS, R.UNIT_NAME, R.PAYMENT, R.MED_ID)SQL";

// A column's text as one field of a line: decimals with "." and `decimals`
// places (0: the column's own scale), any other value as its text with ";"
// and every line break (CR LF, CR or LF) as a blank, so that the value can
// neither shift the columns nor end the line.
std::string FieldText(TField& f, int decimals) {
    FieldForText t;
    switch (f.DataType()) {
        case TFieldType::ftFMTBcd:
            t.kind = FieldForText::Kind::BCD;
            t.value = f.AsValue();
            t.size = static_cast<unsigned>(f.Scale());
            break;
        case TFieldType::ftString:
        case TFieldType::ftMemo: {
            t.kind = FieldForText::Kind::Text;
            t.text = f.AsString();
            break;
        }
        default: t.text = f.AsString(); break;
    }
    std::string text = FieldValueToStr(&t, ";", std::nullopt, '.', decimals);
    if (text.find_first_of("\r\n") == std::string::npos) return text;
    std::string one;
    one.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            one += text[i];
            continue;
        }
        one += ' ';
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return one;
}

// The file's lines, in its code page, written as they are made.
class TAnsiLines {
public:
    explicit TAnsiLines(const std::string& path) : path_(path) {
        if (!file_.Open(path)) Fail();
    }
    void Add(const std::string& line) {
        buf_ += line;
        buf_ += "\r\n";
        if (buf_.size() >= kFlushBytes) Flush();
    }
    void Save() {
        Flush();
        if (!file_.Commit()) Fail();
    }

private:
    static constexpr size_t kFlushBytes = size_t{1} << 20;
    void Flush() {
        if (!buf_.empty() && !file_.Write(buf_.data(), buf_.size())) Fail();
        buf_.clear();
    }
    [[noreturn]] void Fail() const {
        throw ELgxError("Ошибка записи файла " + path_ + " : " + OsErrorText(LastOsErrorCode()));
    }
    std::string path_;
    std::string buf_;
    TReplacingFile file_;
};

class TdmNemsar final : public TCustomerModule {
protected:
    std::string_view SqlText() const override { return kSql; }

    void DoExportInt() override {
        TIBCQueryEx& q = Query();
        TCloseOnExit<TIBCQueryEx> closeQuery(q);
        q.Open();
        const int64_t total = static_cast<int64_t>(q.RecordCount());
        if (total == 0) {
            NothingToExport();
            return;
        }
        csv_ = FEncoder.WithPage(CodePage::Ansi1251);
        const std::string name = RunText("yymmdd") + ".csv";
        const std::string path = FreshTempFile(name);
        TAnsiLines lines(path);
        line_ = 0;
        TField& docType = q.FBN("DOCTYPE");
        TField& docKey = q.FBN("SDOC_ID");
        std::string lastKey;
        int64_t count = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            const int64_t type = docType.AsInteger();
            if (docType.IsNull() || !Known(type)) throw ELgxError("Тип Документа не реализован : " + docType.AsString());
            const std::string key = docKey.AsString();
            if (count == 0 || key != lastKey) {
                ++line_;
                lines.Add(DocumentLine(q, type));
                lastKey = key;
            }
            ++line_;
            lines.Add(TableLine(q, type));
            ++count;
            Progress(total, count);
        }
        lines.Save();
        q.Close();
        Exported(count, CopyToOutput(path, name));
    }

private:
    static bool Known(int64_t type) {
        return type == 1 || type == 11 || type == 13 || type == 97 || type == 98 || type == 99;
    }

    // The column's text (FieldText) in the file's code page; a value the
    // encoder changes is named by its column and line.
    std::string Text(TField& f, int decimals = 0) const {
        return csv_.Encode(FieldText(f, decimals), {f.FieldName(), line_});
    }

    std::string DocumentLine(TIBCQueryEx& q, int64_t type) const {
        TField& date = q.FBN("DOCDATE");
        std::string s = csv_.Encode("ДК;") + Text(q.FBN("SDOCTYPE")) + ";" +
                        (date.IsNull() ? std::string() : FormatDateTime("dd.mm.yyyy", date.AsDateTime())) + ";" +
                        Text(q.FBN("DEP_NAME")) + ";";
        if (type == 1 || type == 11)
            s += Text(q.FBN("CONTR_NAME")) + ";" + Text(q.FBN("CONTR_INN")) + ";" +
                 Text(q.FBN("DOC_NUM")) + ";";
        else if (type == 13)
            s += Text(q.FBN("CONTR_NAME")) + ";" + Text(q.FBN("DOC_NUM")) + ";";
        else if (type == 97)
            s += Text(q.FBN("BNALSUM")) + ";" + Text(q.FBN("NALSUM"));
        return s;
    }

    std::string TableLine(TIBCQueryEx& q, int64_t type) const {
        std::string s = csv_.Encode("ТЧ;") + Text(q.FBN("MED_NAME")) + ";" +
                        Text(q.FBN("NDS")) + "%;" + Text(q.FBN("UNIT_NAME")) + ";" +
                        Text(q.FBN("SQTTY")) + ";";
        if (type == 1 || type == 11)
            s += Text(q.FBN("PRICE"), 2) + ";" + Text(q.FBN("NDS")) + ";" +
                 Text(q.FBN("SNDS"), 2);
        else if (type != 13)
            s += Text(q.FBN("PRICE"), 2) + ";";
        return s;
    }

    TTextEncoder csv_;   // the run's, with the file's code page Windows-1251
    int64_t line_ = 0;  // the line being made, from 1
};

}  // namespace

std::unique_ptr<TCustomerExporter> CreateNemsar() { return std::make_unique<TdmNemsar>(); }

}  // namespace lgx
