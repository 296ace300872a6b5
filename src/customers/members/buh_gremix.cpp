// TdmBuhGremix (export code 7): the period's trading documents as one XML
// document, "Veltarika" + run time "yyyymmddhhnn" + ".XML" in the output
// folder: a "ДокументЗагрузки" per document with its header and sums, and a
// "СтрокаДокумента" per line with its goods ("Номенклатура") and unit
// ("ЕдиницаИзмерения").
//
// Document kinds (D_TYPE): 4 supplier receipt, 5 return to the supplier,
// 1 wholesale, 2 retail report (the day's sale receipts of one node and one
// payment type, card or otherwise), 3 buyer's return at the register,
// 6 correction return from a buyer. Quantities and sums are magnitudes;
// supplier documents are valued at purchase prices with VAT, the others at
// their sale sums.
//
// A retail report's sums come from the document-sum query, run for each
// report with its day, payment type and node. Its payment type 1 takes every
// payment kind but the card, as the report's lines do, and its node keeps one
// node's report from receiving another's sums.
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "customers/customer_module.h"
#include "customers/members/members.h"
#include "delivery/progress_log.h"
#include "writers/xml/xml_stream_file.h"
#include "writers/xml/xml_text.h"
#include "infra/db/close_on_exit.h"
#include "infra/errors.h"
#include "infra/format.h"
#include "infra/text_utils.h"
#include "infra/utils.h"

namespace lgx {

namespace {

const std::string_view kSql = R"SQL(select
  R.D_TYPE,
  R.NODE_ID,
  N.NODE_NAME as NODENAME,
  R.PAYTYPE,
  DD.DOCNO,
  cast(R.DOC_DAY as varchar(10)) || 'T00:00:00' as DOCDATE,
  P.PARTNER_NAME as CONTRAGENT,
  P.INN,
  P.OKPO,
  CT.CONTRACTNAME,
  coalesce(CT.CONTRACTNO, P.CONTRACTNO) as CONTRACTNO,
  cast(coalesce(CT.CONTRACTDATE, P.CONTRACTDATE) as varchar(10)) as CONTRACTDATE,
  O.RESP_POST as DOLGNOST,
  O.RESP_FIO as FIO,
  cast(cast(O.OPERDATE as date) as varchar(10)) || 'T' ||
    substring(cast(cast(O.OPERDATE as time) as varchar(13)) from 1 for 8) as OPERDATE,
  coalesce(O.FACTURA_NUM, PA.FACTURA_NUM, DOP.FIX_INVOICE_NUM) as PHACTURA_NUM,
  cast(coalesce(O.FACTURA_DATE, PA.FACTURA_DATE, DOP.FIX_INVOICE_DATE) as varchar(10)) || 'T00:00:00' as PHACTURA_DATE,
  O.ADDRESSDOST,
  DP.DEP_NAME,
  O.SAMOVYZOV,
  O.CARNUM,
  O.CARDESCR,
  O.CARDRIVER,
  O.CARWORKER,
  O.CONTACTTEL,
  DOP.COMMENT as SCOMMENT,
  (select sum(iif(R.D_TYPE in (4, 5), S.ZNAK * (S.SSUM + S.SNDSSUM), S.ZNAK * S.ASUM))
     from DOCITEM S where S.DOC_ID = R.DOC_ID) as DOCSUM,
  (select sum(iif(R.D_TYPE in (4, 5), S.ZNAK * S.SNDSSUM, S.ZNAK * S.NDSSUM))
     from DOCITEM S where S.DOC_ID = R.DOC_ID) as DOCNDSSUM,
  MED.MED_ID,
  MED.MED_NAME,
  MED.MED_FULLNAME as MEDFULLNAME,
  V.VENDOR_NAME,
  V.INN as VENDORINN,
  C.COUNTRY_NAME,
  R.NDS,
  MED.VBARCODE,
  MED.GTIN,
  U.UNIT_NAME,
  U.OK_CODE,
  U.UNITSCALE,
  I.SERIA,
  R.FLOATQTTY,
  cast(iif(R.D_TYPE in (4, 5), I.SALLPRICE, I.RPRICE) as numeric(18,2)) as RPRICE,
  cast(iif(R.RSUM = 0, 0, R.DISCSUM * 100 / R.RSUM) as numeric(9,2)) as DISCPROC,
  I.MADEDATE,
  cast(I.VALID_DATE as varchar(10)) as VALIDDATE,
  I.SERT_NUM as QUALITY,
  R.INDSSUM,
  R.DISCSUM,
  R.RSUM,
  R.ASUM,
  R.DOC_ID
from (
  select cast(4 as smallint) as D_TYPE, D.DOC_ID, DP.NODE_ID, cast(null as varchar(10)) as PAYTYPE,
    D.DOCDATE as DOC_DAY, DI.NUM as LINE_NO, DI.IID, DI.NDS, DI.ZNAK * DI.FLOATQTTY as FLOATQTTY,
    DI.ZNAK * DI.SNDSSUM as INDSSUM, cast(0 as numeric(18,2)) as DISCSUM,
    DI.ZNAK * (DI.SSUM + DI.SNDSSUM) as RSUM, DI.ZNAK * (DI.SSUM + DI.SNDSSUM) as ASUM
  from DOCS D
    join DEPARTMENT DP on DP.DEP_ID = D.DEP_ID
    join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  where D.DOCDATE between :B_DATE and :E_DATE and D.DOCTYPE = 1 and D.STATUS = 2 &SDEPS
  union all
  select cast(5 as smallint), D.DOC_ID, DP.NODE_ID, cast(null as varchar(10)),
    D.DOCDATE, DI.NUM, DI.IID, DI.NDS, DI.ZNAK * DI.FLOATQTTY,
    DI.ZNAK * DI.SNDSSUM, cast(0 as numeric(18,2)),
    DI.ZNAK * (DI.SSUM + DI.SNDSSUM), DI.ZNAK * (DI.SSUM + DI.SNDSSUM)
  from DOCS D
    join DEPARTMENT DP on DP.DEP_ID = D.DEP_ID
    join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  where D.DOCDATE between :B_DATE and :E_DATE and D.DOCTYPE = 11 and D.STATUS = 2 &SDEPS
  union all
  select cast(1 as smallint), D.DOC_ID, DP.NODE_ID, cast('Банк' as varchar(10)),
    D.DOCDATE, DI.NUM, DI.IID, DI.NDS, DI.ZNAK * DI.FLOATQTTY,
    DI.ZNAK * DI.NDSSUM, DI.ZNAK * DI.DISCSUM, DI.ZNAK * DI.RSUM, DI.ZNAK * DI.ASUM
  from DOCS D
    join DEPARTMENT DP on DP.DEP_ID = D.DEP_ID
    join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  where D.DOCDATE between :B_DATE and :E_DATE and D.DOCTYPE = 16 and D.STATUS = 2 &SDEPS
  union all
  select cast(2 as smallint), cast(null as bigint), DP.NODE_ID,
    cast(trim(iif(BL.PAYMENT = 2, 'Карта', 'Наличные')) as varchar(10)),
    D.DOCDATE, cast(null as integer), DI.IID, DI.NDS, -sum(DI.FLOATQTTY),
    -sum(DI.NDSSUM), -sum(DI.DISCSUM), -sum(DI.RSUM), -sum(DI.ASUM)
  from DOCS D
    join DEPARTMENT DP on DP.DEP_ID = D.DEP_ID
    join BILLS BL on BL.DOC_ID = D.DOC_ID
    join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  where D.DOCDATE between :B_DATE and :E_DATE and D.DOCTYPE = 40 and D.SUBTYPE = 40 and D.STATUS = 2
    and not exists (select 1 from DOCS A
                    where A.REF_ID = D.DOC_ID and A.DOCTYPE = 40 and A.SUBTYPE = 41 and A.STATUS = 2) &SDEPS
  group by DP.NODE_ID, cast(trim(iif(BL.PAYMENT = 2, 'Карта', 'Наличные')) as varchar(10)), D.DOCDATE, DI.IID, DI.NDS
  union all
  select cast(3 as smallint), D.DOC_ID, DP.NODE_ID,
    cast(trim(iif(BL.PAYMENT = 2, 'Карта', 'Наличные')) as varchar(10)),
    D.DOCDATE, DI.NUM, DI.IID, DI.NDS, DI.ZNAK * DI.FLOATQTTY,
    DI.ZNAK * DI.NDSSUM, DI.ZNAK * DI.DISCSUM, DI.ZNAK * DI.RSUM, DI.ZNAK * DI.ASUM
  from DOCS D
    join DEPARTMENT DP on DP.DEP_ID = D.DEP_ID
    join BILLS BL on BL.DOC_ID = D.DOC_ID
    join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  where D.DOCDATE between :B_DATE and :E_DATE and D.DOCTYPE = 40 and D.SUBTYPE = 42 and D.STATUS = 2 &SDEPS
  union all
  select cast(6 as smallint), D.DOC_ID, DP.NODE_ID, cast('Наличные' as varchar(10)),
    D.DOCDATE, DI.NUM, DI.IID, DI.NDS, DI.ZNAK * DI.FLOATQTTY,
    DI.ZNAK * DI.NDSSUM, DI.ZNAK * DI.DISCSUM, DI.ZNAK * DI.RSUM, DI.ZNAK * DI.ASUM
  from DOCS D
    join DEPARTMENT DP on DP.DEP_ID = D.DEP_ID
    join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  where D.DOCDATE between :B_DATE and :E_DATE and D.DOCTYPE = 20 and D.SUBTYPE = 310 and D.STATUS = 2 &SDEPS
) R
  join NODES N on N.NODE_ID = R.NODE_ID
  join ITEMS I on I.IID = R.IID
  join MEDICINE MED on MED.MED_ID = I.MED_ID
  left join VENDOR V on V.VENDOR_ID = MED.VENDOR_ID
  left join COUNTRY C on C.COUNTRY_ID = coalesce(MED.COUNTRY_ID, V.COUNTRY_ID)
  left join UNITS U on U.UNIT_ID = MED.UNIT_ID
  left join DOCS DD on DD.DOC_ID = R.DOC_ID
  left join DEPARTMENT DP on DP.DEP_ID = DD.DEP_ID
  left join PARTNERS P on P.PARTNER_ID = DD.PARTNER_ID
  left join OPT O on O.DOC_ID = R.DOC_ID
  left join CONTRACTS CT on CT.CONTRACT_ID = O.CONTRACT_ID
  left join PARTIES PA on PA.PART_ID = R.DOC_ID
  left join DOCOPTIONS DOP on DOP.DOC_ID = R.DOC_ID
order by R.NODE_ID, R.D_TYPE, R.DOC_ID, R.DOC_DAY, R.PAYTYPE, R.LINE_NO, MED.MED_NAME, R.IID)SQL";

// The sale receipts of one day, payment type (2 card, 1 any other) and node.
// The run's department filter (SDEPS, on alias D) picks among the node's
// departments here, and the outer join makes the engine go from those
// departments to their documents of the day (index on department and date)
// instead of reading the whole chain's documents of that day.
const std::string_view kSqlDocSum = R"SQL(select
  -sum(DI.NDSSUM) as NDSSUM,
  -sum(DI.RSUM) as RSUM
from DEPARTMENT D
  left join DOCS DC on DC.DEP_ID = D.DEP_ID and DC.DOCDATE = :DocDate
  join BILLS BL on BL.DOC_ID = DC.DOC_ID
  join DOCITEM DI on DI.DOC_ID = DC.DOC_ID
where D.NODE_ID = :NodeId and DC.DOCTYPE = 40 and DC.SUBTYPE = 40 and DC.STATUS = 2
  and iif(BL.PAYMENT = 2, 2, 1) = :Payment
  and not exists (select 1 from DOCS A
                  where A.REF_ID = DC.DOC_ID and A.DOCTYPE = 40 and A.SUBTYPE = 41 and A.STATUS = 2) &SDEPS)SQL";

// Column name = element name.
const std::string_view kFieldsHolder = R"(D_TYPE=ВидДокумента
NODE_ID=УзелОтправки
NODENAME=УзелОтправкиНаименование
PAYTYPE=ТипОплаты
DOCNO=НомерДокумента
DOCDATE=ДатаДокумента
CONTRAGENT=Контрагент
INN=КонтрагентИНН
OKPO=КонтрагентОКПО
CONTRACTNAME=НаименованиеДоговора
CONTRACTNO=НомерДоговора
CONTRACTDATE=ДатаДоговора
DOLGNOST=ОтветственныйДолжность
FIO=ОтветственныйФИО
OPERDATE=ПредполагаемаяДатаОперации
PHACTURA_NUM=НомерСчф
PHACTURA_DATE=ДатаСчф
ADDRESSDOST=АдресДоставки
DEP_NAME=Подразделение
SAMOVYZOV=Самовывоз
CARNUM=НомерМашины
CARDESCR=ОписаниеМашины
CARDRIVER=Водитель
CARWORKER=Перевозчик
CONTACTTEL=КонтактноеЛицоТелефон
SCOMMENT=Комментарий
DOCSUM=СуммаДокумента
DOCNDSSUM=СуммаНДСДокумента
MED_ID=Код
MED_NAME=Наименование
MEDFULLNAME=ПолноеНаименование
VENDOR_NAME=НаименованиеПроизводителя
VENDORINN=ИННПроизводителя
COUNTRY_NAME=СтранаПроисхождения
NDS=СтавкаНДС
VBARCODE=ШтрихКод
UNIT_NAME=Единица
OK_CODE=КодПоОКЕИ
UNITSCALE=Коэффициент
SERIA=НомерСерии
FLOATQTTY=Количество
RPRICE=Цена
DISCPROC=ПроцентСкидки
MADEDATE=ДатаПроизводства
VALIDDATE=СрокГодности
QUALITY=Качество
INDSSUM=СуммаНДС
DISCSUM=СуммаСкидки
RSUM=СтоимостьБезСкидки
ASUM=СтоимостьВсего)";

// The level of every written column: 1 document header, 5 document sums,
// 3 goods, 4 unit, 2 line. DOC_ID is only the document key.
enum class TLevel { Header = 1, Line = 2, Goods = 3, Unit = 4, Sums = 5 };

const std::map<std::string, TLevel>& ColumnLevels() {
    static const std::map<std::string, TLevel> levels = [] {
        std::map<std::string, TLevel> m;
        auto add = [&m](TLevel level, std::initializer_list<const char*> names) {
            for (const char* n : names) m.emplace(n, level);
        };
        add(TLevel::Header, {"D_TYPE", "NODE_ID", "NODENAME", "PAYTYPE", "DOCNO", "DOCDATE", "CONTRAGENT", "INN",
                             "OKPO", "CONTRACTNAME", "CONTRACTNO", "CONTRACTDATE", "DOLGNOST", "FIO", "OPERDATE",
                             "PHACTURA_NUM", "PHACTURA_DATE", "ADDRESSDOST", "DEP_NAME", "SAMOVYZOV", "CARNUM",
                             "CARDESCR", "CARDRIVER", "CARWORKER", "CONTACTTEL", "SCOMMENT"});
        add(TLevel::Sums, {"DOCSUM", "DOCNDSSUM"});
        add(TLevel::Goods, {"MED_ID", "MED_NAME", "MEDFULLNAME", "VENDOR_NAME", "VENDORINN", "COUNTRY_NAME", "NDS",
                            "VBARCODE", "GTIN"});
        add(TLevel::Unit, {"UNIT_NAME", "OK_CODE", "UNITSCALE"});
        add(TLevel::Line, {"SERIA", "FLOATQTTY", "RPRICE", "DISCPROC", "MADEDATE", "VALIDDATE", "QUALITY", "INDSSUM",
                           "DISCSUM", "RSUM", "ASUM"});
        return m;
    }();
    return levels;
}

const std::map<std::string, std::string>& ElementNames() {
    static const std::map<std::string, std::string> names = [] {
        std::map<std::string, std::string> m;
        for (const std::string& line : SqlLines(kFieldsHolder)) {
            const size_t eq = line.find('=');
            if (eq != std::string::npos) m.emplace(line.substr(0, eq), line.substr(eq + 1));
        }
        return m;
    }();
    return names;
}

const char* const kRoot = "gx_Veltarika";
const char* const kRootStart =
    "<gx_Veltarika xmlns=\"urn:ledgrix:gremix:1\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"СписокДокументов\">";

// One written column: its position in the query and its element name.
struct TOutColumn {
    size_t index;
    std::string element;
};

struct TColumnLayout {
    std::vector<TOutColumn> header, sums, goods, unit, line;
    size_t dType = 0, docId = 0, docDate = 0, payType = 0, nodeId = 0, docSum = 0, docNdsSum = 0;
};

TColumnLayout LayoutOf(TIBCQueryEx& q) {
    TColumnLayout l;
    for (size_t i = 0; i < q.FieldCount(); ++i) {
        const std::string& name = q.Fields(i).FieldName();
        auto lv = ColumnLevels().find(name);
        if (lv == ColumnLevels().end()) continue;
        auto el = ElementNames().find(name);
        TOutColumn c{i, el == ElementNames().end() ? name : el->second};
        switch (lv->second) {
            case TLevel::Header: l.header.push_back(std::move(c)); break;
            case TLevel::Sums: l.sums.push_back(std::move(c)); break;
            case TLevel::Goods: l.goods.push_back(std::move(c)); break;
            case TLevel::Unit: l.unit.push_back(std::move(c)); break;
            case TLevel::Line: l.line.push_back(std::move(c)); break;
        }
    }
    l.dType = q.FieldByName("D_TYPE").Index();
    l.docId = q.FieldByName("DOC_ID").Index();
    l.docDate = q.FieldByName("DOCDATE").Index();
    l.payType = q.FieldByName("PAYTYPE").Index();
    l.nodeId = q.FieldByName("NODE_ID").Index();
    l.docSum = q.FieldByName("DOCSUM").Index();
    l.docNdsSum = q.FieldByName("DOCNDSSUM").Index();
    return l;
}

// "2024-03-02..." read as the date of its first ten characters.
DateTime DayOf(const std::string& text) {
    auto part = [&](size_t pos, size_t len) { return TryStrToInt(std::string_view(text).substr(pos, len)); };
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        auto y = part(0, 4), m = part(5, 2), d = part(8, 2);
        if (y && m && d)
            if (auto date = TryEncodeDate(static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d)))
                return *date;
    }
    throw ELgxError("'" + text.substr(0, 10) + "' is not a valid date");
}

class TdmBuhGremix final : public TCustomerModule {
public:
    std::string OutFileName() const { return "Veltarika" + RunText("yyyymmddhhnn") + ".XML"; }

protected:
    std::string_view SqlText() const override { return kSql; }
    std::string_view SqlDocSumText() const override { return kSqlDocSum; }

    void DoExportInt() override {
        TIBCQueryEx& q = Query();
        TCloseOnExit<TIBCQueryEx> closeQuery(q);
        q.Open();
        const int64_t total = static_cast<int64_t>(q.RecordCount());
        if (total == 0) {
            NothingToExport();
            return;
        }
        const TColumnLayout cols = LayoutOf(q);
        xml_ = FEncoder.WithPage(CodePage::Utf8);
        const std::string path = NormalDir(FParams.OutPath) + OutFileName();
        TXmlTexts texts(path);
        texts_ = &texts;
        TXmlStreamFile file;
        file.Open(path, kRootStart);

        // The open document: its subtree is written out when the next one starts.
        pugi::xml_document doc;
        pugi::xml_node current;
        std::string currentKey;
        int64_t count = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            row_ = count + 1;
            const std::string key = DocumentKey(q, cols);
            if (!current || key != currentKey) {
                if (current) file.WriteChild(current);
                doc.reset();
                current = doc.append_child("ДокументЗагрузки");
                currentKey = key;
                AddColumns(current, q, cols.header);
                AddSums(current, q, cols);
            }
            pugi::xml_node line = current.append_child("СтрокаДокумента");
            pugi::xml_node goods = line.append_child("Номенклатура");
            AddColumns(goods, q, cols.goods);
            AddColumns(goods.append_child("ЕдиницаИзмерения"), q, cols.unit);
            AddColumns(line, q, cols.line);
            ++count;
            Progress(total, count);
        }
        file.WriteChild(current);
        file.Finish(kRoot);
        q.Close();
        for (const std::string& line : texts.LogLines()) WriteLog(line);
        Exported(count, path);
    }

private:
    // A retail report is one node's sales of one day and payment type; any
    // other document is its DOC_ID.
    static std::string DocumentKey(TIBCQueryEx& q, const TColumnLayout& c) {
        const std::string node = q.Fields(c.nodeId).AsString() + "|" + q.Fields(c.dType).AsString() + "|";
        if (q.Fields(c.dType).AsInteger() == 2)
            return node + q.Fields(c.docDate).AsString() + "_" + Trim(q.Fields(c.payType).AsString());
        return node + q.Fields(c.docId).AsString();
    }

    void AddSums(pugi::xml_node doc, TIBCQueryEx& q, const TColumnLayout& c) {
        if (q.Fields(c.dType).AsInteger() != 2) {
            AddColumns(doc, q, c.sums);
            return;
        }
        TIBCQueryEx& s = DocSumQuery();
        TCloseOnExit<TIBCQueryEx> closeSums(s);
        s.ParamByName("DocDate").SetAsDate(DayOf(q.Fields(c.docDate).AsString()));
        s.ParamByName("Payment").SetValue(Value(int64_t{Trim(q.Fields(c.payType).AsString()) == "Карта" ? 2 : 1}));
        s.ParamByName("NodeId").SetValue(Value(q.Fields(c.nodeId).AsInteger()));
        s.Open();
        for (const TOutColumn& col : c.sums) {
            const char* source = col.index == c.docSum ? "RSUM" : col.index == c.docNdsSum ? "NDSSUM" : nullptr;
            AddText(doc, col.element, source && !s.Eof() ? s.FieldByName(source).AsString() : std::string());
        }
        s.Close();
    }

    // An element with its text: through the run's encoder (the file is
    // UTF-8), then as XML 1.0 can hold it.
    void AddText(pugi::xml_node parent, const std::string& element, const std::string& text) {
        pugi::xml_node e = parent.append_child(element.c_str());
        if (text.empty()) return;
        const std::string clean = texts_->Clean(element, xml_.Encode(text, {element, row_}));
        e.append_child(pugi::node_pcdata).set_value(clean.c_str());
    }

    void AddColumns(pugi::xml_node parent, TIBCQueryEx& q, const std::vector<TOutColumn>& cols) {
        for (const TOutColumn& c : cols) AddText(parent, c.element, q.Fields(c.index).AsString());
    }

    TTextEncoder xml_{CodePage::Utf8};  // the run's encoder for the file's texts
    TXmlTexts* texts_ = nullptr;        // the texts of the file being written
    int64_t row_ = 0;                   // the query row being written, from 1
};

}  // namespace

std::unique_ptr<TCustomerExporter> CreateBuhGremix() { return std::make_unique<TdmBuhGremix>(); }

}  // namespace lgx
