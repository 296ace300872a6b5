// TdmBuhGremix (code 7) exported by the program from the generated host
// database (departments 907 and 908 of hostdb/fixture_xml_csv.sql) and read
// back by xmllint and Python's xml.etree.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "customers/customer_run.h"
#include "customers/exporter_registry.h"
#include "infra/clock.h"
#include "customers/member_call.h"

namespace lgx::test {
namespace {

// Checks the XML the member writes both as raw text and as a parsed tree. ReadXml runs a Python
// script over the file and rebuilds its line output as XmlRead, whose documents keep header
// elements in order and goods lines as maps; the tests then pick documents with Find and read
// values with Get. The raw text is used for what a parser does not report, such as the declaration
// and the indentation. Tests that need a fixed clock, a changed query or the encoder's record call
// the member directly through MemberCall instead of the program, and create the output folder
// first.
struct XmlDoc {
    std::vector<std::pair<std::string, std::string>> head;  // children in order
    std::vector<std::map<std::string, std::string>> lines;
    // Returns the first element with the tag. A missing one gives a marker and not an empty
    // string, because elements that are present can be empty, as the payment type of the receipts
    // is; the two cases must not look alike in a comparison.
    std::string Get(const std::string& tag) const {
        for (const auto& [k, v] : head)
            if (k == tag) return v;
        return "<missing " + tag + ">";
    }
};

struct XmlRead {
    std::string root;
    std::vector<std::string> rootAttrs;
    std::vector<XmlDoc> docs;
    // Empty after a successful read; otherwise it holds the script's output and there are no
    // documents. The tests check it before they use the rest.
    std::string error;

    // The documents whose header has all the given values.
    std::vector<const XmlDoc*> Find(const std::map<std::string, std::string>& values) const {
        // The pointers aim into docs, so they hold as long as this XmlRead lives and its list is
        // unchanged, even after the returned vector is gone.
        std::vector<const XmlDoc*> found;
        for (const auto& d : docs) {
            bool all = true;
            // A missing element gives the marker of Get and so does not match. An empty set of
            // values would match every document.
            for (const auto& [k, v] : values) all = all && d.Get(k) == v;
            if (all) found.push_back(&d);
        }
        return found;
    }
};

// Splits at the unit separator character and keeps empty parts, so "a", two separators and "b"
// give three parts. There is at least one part even for an empty line, which lets ReadXml look at
// the first without a check.
std::vector<std::string> SplitUs(const std::string& line) {
    std::vector<std::string> parts;
    size_t p = 0;
    for (size_t us; (us = line.find('\x1f', p)) != std::string::npos; p = us + 1) parts.push_back(line.substr(p, us - p));
    parts.push_back(line.substr(p));
    return parts;
}

// A script line starts with its kind: R carries the root and its attributes, D begins a document
// with its header, L adds a goods line to the latest document. The order of the lines therefore
// matters.
XmlRead ReadXml(const std::string& path) {
    const std::string script = std::string(LGX_SOURCE_DIR) + "/tests/customers/read_xml.py";
    int code = 0;
    const std::string out = CommandOutput("/usr/bin/python3 '" + script + "' '" + path + "' 2>&1", &code);
    XmlRead r;
    // The script's error output is merged into its text, so the reason for a failed parse ends up
    // in the error field.
    if (code != 0) {
        r.error = out;
        return r;
    }
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        auto parts = SplitUs(line);
        auto kv = [](const std::string& s) {
            size_t eq = s.find('=');
            // Splits at the first equals sign only, so a value may contain others: "a=b=c" gives
            // "a" and "b=c". Without one, the whole text is the key and the value is empty.
            return std::make_pair(s.substr(0, eq), eq == std::string::npos ? std::string() : s.substr(eq + 1));
        };
        if (parts[0] == "R") {
            r.root = parts[1];
            r.rootAttrs.assign(parts.begin() + 2, parts.end());
        } else if (parts[0] == "D") {
            XmlDoc d;
            // The document's own tag is kept as the first header entry. An XML name cannot contain
            // "#", so this key does not collide with an element.
            d.head.emplace_back("#tag", parts[1]);
            for (size_t i = 2; i < parts.size(); ++i) d.head.push_back(kv(parts[i]));
            r.docs.push_back(std::move(d));
        } else if (parts[0] == "L" && !r.docs.empty()) {
            std::map<std::string, std::string> l;
            // insert keeps the first value if a path occurs twice in a line.
            for (size_t i = 1; i < parts.size(); ++i) l.insert(kv(parts[i]));
            r.docs.back().lines.push_back(std::move(l));
        }
    }
    return r;
}

// Read in binary, so the text compared is byte for byte what was written. A file that cannot be
// opened gives an empty string, which the comparisons then report.
std::string FileText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The minute of a time as the file name writes it.
std::string Minute(DateTime t) { return FormatDateTime("yyyymmddhhnn", t); }

class BuhGremixTest : public CustomerRunTest {};

TEST_F(BuhGremixTest, WritesEveryDocumentKindWithItsLinesAndSums) {
    // The minute is taken on both sides of the run, since the member reads the clock somewhere
    // between them.
    const std::string before = Minute(Now());
    const std::string status = Export(7, "907,908");
    const std::string after = Minute(Now());
    const auto files = Files(out());
    ASSERT_EQ(files.size(), 1u) << status << LogText();
    const std::string& name = files[0];
    const std::string file = out() + name;
    ASSERT_EQ(status, "Выполнено (" + file + ")") << LogText();
    // The records counted are goods lines, not documents: the nine documents below have 2 + 1 + 1
    // + 3 + 1 + 1 + 1 + 2 + 1 = 13.
    EXPECT_NE(LogText().find("  Выгружено 13 записей"), std::string::npos);
    // "Veltarika" + the run's minute + ".XML".
    ASSERT_EQ(name.size(), 9u + 12u + 4u) << name;
    // Positions 0 to 8 are the fixed prefix, 9 to 20 the twelve digits of the minute, 21 to 24 the
    // extension.
    EXPECT_EQ(name.substr(0, 9), "Veltarika");
    EXPECT_EQ(name.substr(21), ".XML");
    // The digits run from year to minute at a fixed width, so comparing them as text orders them
    // by time.
    EXPECT_GE(name.substr(9, 12), before);
    EXPECT_LE(name.substr(9, 12), after);

    // Well-formed, declared UTF-8, no byte-order mark, the root's attributes in order.
    int code = 0;
    const std::string lint = CommandOutput("xmllint --noout '" + file + "' 2>&1", &code);
    EXPECT_EQ(code, 0) << lint;
    const std::string text = FileText(file);
    // The search is allowed to match at position 0 only, so a byte-order mark or any other byte in
    // front of the declaration makes it fail.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<gx_Veltarika xmlns=\"urn:ledgrix:gremix:1\" "
                         "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"СписокДокументов\">\n",
                         0),
              0u)
        << text.substr(0, 300);
    EXPECT_EQ(text.find("DOC_ID"), std::string::npos);
    EXPECT_NE(text.find("\n  <ДокументЗагрузки>\n    <ВидДокумента>"), std::string::npos) << "indented";

    const XmlRead x = ReadXml(file);
    ASSERT_TRUE(x.error.empty()) << x.error;
    // The parser writes the namespace in braces before the local name; the root has no prefix and
    // takes the default namespace.
    EXPECT_EQ(x.root, "{urn:ledgrix:gremix:1}gx_Veltarika");
    // ElementTree does not report xmlns declarations as attributes, so the type is the only one
    // left here. The declarations themselves are covered by the text check above.
    EXPECT_EQ(x.rootAttrs, std::vector<std::string>{"{http://www.w3.org/2001/XMLSchema-instance}type=СписокДокументов"});
    // Equal to the number of cases below; since each case must match exactly one document, a
    // document of an unlisted kind shows up here.
    ASSERT_EQ(x.docs.size(), 9u);

    // Header and sum elements in their fixed order.
    std::vector<std::string> tags;
    // Names alone are gathered, in document order, so an element that moves, disappears or is
    // added fails the comparison.
    for (const auto& [k, v] : x.docs[0].head) tags.push_back(k);
    EXPECT_EQ(tags, (std::vector<std::string>{
                        "#tag", "ВидДокумента", "УзелОтправки", "УзелОтправкиНаименование", "ТипОплаты",
                        "НомерДокумента", "ДатаДокумента", "Контрагент", "КонтрагентИНН", "КонтрагентОКПО",
                        "НаименованиеДоговора", "НомерДоговора", "ДатаДоговора", "ОтветственныйДолжность",
                        "ОтветственныйФИО", "ПредполагаемаяДатаОперации", "НомерСчф", "ДатаСчф", "АдресДоставки",
                        "Подразделение", "Самовывоз", "НомерМашины", "ОписаниеМашины", "Водитель", "Перевозчик",
                        "КонтактноеЛицоТелефон", "Комментарий", "СуммаДокумента", "СуммаНДСДокумента"}));
    EXPECT_EQ(x.docs[0].Get("#tag"), "ДокументЗагрузки");

    // Documents: kind, number, payment type, sums (comma decimals), line count.
    struct Case {
        // Header values that together must single out one document. The retail reports are told
        // apart by node and payment type, not by number.
        std::map<std::string, std::string> key;
        std::string payType, sum, vat;
        size_t lines;
    };
    // The VAT is the part contained in the sum: at 20 percent, 180 holds 180 * 20 / 120 = 30 and
    // 20 holds 3,33; at 10 percent, 50 holds 50 * 10 / 110 = 4,55. Documents with mixed rates have
    // the total of their lines.
    const Case cases[] = {
        {{{"ВидДокумента", "4"}, {"НомерДокумента", "ПТ-350"}}, "", "810", "110", 2},
        {{{"ВидДокумента", "4"}, {"НомерДокумента", "ПТ-352"}}, "", "180", "30", 1},
        {{{"ВидДокумента", "5"}, {"НомерДокумента", "ВТ-363"}}, "", "48", "8", 1},
        {{{"ВидДокумента", "1"}, {"НомерДокумента", "ОП-351"}}, "Банк", "270", "37,42", 3},
        {{{"ВидДокумента", "3"}, {"ДатаДокумента", "2024-03-03T00:00:00"}}, "Карта", "30", "5", 1},
        {{{"ВидДокумента", "6"}, {"НомерДокумента", "КВ-359"}}, "Наличные", "50", "4,55", 1},
        // Retail reports of 02.03: card and otherwise in node 907, with the
        // payment kind 8 receipt in the latter; node 908 on its own.
        {{{"ВидДокумента", "2"}, {"УзелОтправки", "907"}, {"ТипОплаты", "Карта"}}, "Карта", "60", "10", 1},
        {{{"ВидДокумента", "2"}, {"УзелОтправки", "907"}, {"ТипОплаты", "Наличные"}}, "Наличные", "120", "12,43", 2},
        {{{"ВидДокумента", "2"}, {"УзелОтправки", "908"}}, "Наличные", "20", "3,33", 1},
    };
    for (const auto& c : cases) {
        auto found = x.Find(c.key);
        // Asserted before the first match is used; a second match would mean that documents were
        // split or repeated.
        ASSERT_EQ(found.size(), 1u) << c.key.begin()->second << " " << c.sum;
        const XmlDoc& d = *found[0];
        EXPECT_EQ(d.Get("ТипОплаты"), c.payType) << c.sum;
        EXPECT_EQ(d.Get("СуммаДокумента"), c.sum);
        EXPECT_EQ(d.Get("СуммаНДСДокумента"), c.vat) << c.sum;
        EXPECT_EQ(d.lines.size(), c.lines) << c.sum;
    }

    // The wholesale document's header as the accounting system reads it.
    const XmlDoc& sale = *x.Find({{"НомерДокумента", "ОП-351"}})[0];
    EXPECT_EQ(sale.Get("УзелОтправкиНаименование"), "Узел Гремикс");
    EXPECT_EQ(sale.Get("ДатаДокумента"), "2024-03-05T00:00:00");
    EXPECT_EQ(sale.Get("Контрагент"), "ООО «Клиника Здоровье»");
    EXPECT_EQ(sale.Get("КонтрагентИНН"), "6200009036");
    EXPECT_EQ(sale.Get("НаименованиеДоговора"), "Договор поставки медикаментов");
    EXPECT_EQ(sale.Get("НомерДоговора"), "ОД-925");
    // The contract date is written without a time, while the document and invoice dates carry
    // T00:00:00.
    EXPECT_EQ(sale.Get("ДатаДоговора"), "2024-02-01");
    EXPECT_EQ(sale.Get("ПредполагаемаяДатаОперации"), "2024-03-05T14:30:00");
    EXPECT_EQ(sale.Get("НомерСчф"), "СФ-О-351");
    EXPECT_EQ(sale.Get("ДатаСчф"), "2024-03-05T00:00:00");
    EXPECT_EQ(sale.Get("Подразделение"), "Аптека Гремикс");
    EXPECT_EQ(sale.Get("ОтветственныйФИО"), "Гремикова Г.Г.");
    EXPECT_EQ(sale.Get("Самовывоз"), "0");
    const auto& first = sale.lines[0];
    // The keys of a line are paths, with the parent elements separated by slashes.
    EXPECT_EQ(first.at("Номенклатура/Код"), "90035");
    EXPECT_EQ(first.at("Номенклатура/Наименование"), "Парацетамол табл. 500мг №10");
    EXPECT_EQ(first.at("Номенклатура/GTIN"), "04600000900356");
    EXPECT_EQ(first.at("Номенклатура/СтавкаНДС"), "10");
    EXPECT_EQ(first.at("Номенклатура/ЕдиницаИзмерения/Единица"), "уп");
    EXPECT_EQ(first.at("Номенклатура/ЕдиницаИзмерения/КодПоОКЕИ"), "778");
    EXPECT_EQ(first.at("НомерСерии"), "ПР-0060");
    EXPECT_EQ(first.at("Количество"), "2");
    EXPECT_EQ(first.at("Цена"), "50");
    // 2 at 50 make 100, and the VAT contained in it at 10 percent is 100 * 10 / 110 = 9,09, with a
    // comma as in the document sums.
    EXPECT_EQ(first.at("СуммаНДС"), "9,09");
    EXPECT_EQ(first.at("СтоимостьВсего"), "100");
    EXPECT_EQ(first.at("СрокГодности"), "2027-05-31");
    // The production date is expected as day, month, year with points, unlike the expiry date just
    // above.
    EXPECT_EQ(first.at("ДатаПроизводства"), "15.01.2024");
    EXPECT_EQ(first.at("ПроцентСкидки"), "0");
    // "<" and "&" in a text come back as they were.
    EXPECT_EQ(sale.lines[1].at("Номенклатура/ПолноеНаименование"), "Бинт марлевый <стерильный> & упакованный");

    // A receipt at purchase prices with VAT, its invoice from the party.
    const XmlDoc& receipt = *x.Find({{"НомерДокумента", "ПТ-350"}})[0];
    EXPECT_EQ(receipt.Get("НомерСчф"), "Ф-350");
    EXPECT_EQ(receipt.Get("ДатаСчф"), "2024-02-29T00:00:00");
    EXPECT_EQ(receipt.Get("Контрагент"), "ООО «ЮгФарм»");
    // An empty string and not the marker of Get: the element has to be present even when it has no
    // value.
    EXPECT_EQ(receipt.Get("ПредполагаемаяДатаОперации"), "");
    EXPECT_EQ(receipt.lines[0].at("Цена"), "33");
    EXPECT_EQ(receipt.lines[0].at("СтоимостьВсего"), "330");

    // The cash report of node 907 sums its two receipts of the same goods.
    const XmlDoc& cash = *x.Find({{"ВидДокумента", "2"}, {"УзелОтправки", "907"}, {"ТипОплаты", "Наличные"}})[0];
    EXPECT_EQ(cash.Get("ДатаДокумента"), "2024-03-02T00:00:00");
    EXPECT_EQ(cash.lines[0].at("Номенклатура/Код"), "90035");
    EXPECT_EQ(cash.lines[0].at("Количество"), "2");
    EXPECT_EQ(cash.lines[0].at("СтоимостьБезСкидки"), "100");
}

// How often the text occurs in the log.
size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one byte after a hit, so overlapping occurrences would count too.
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// Characters XML 1.0 cannot hold, put into the host data: each is written as a
// blank, so xmllint and Python's parser read the file, the rest of the value
// stays (a NUL no longer cuts it short), and the log names each changed value
// once, however many lines carry it, with the character as its code.
TEST_F(BuhGremixTest, CharactersXmlCannotHoldAreWrittenAsBlanksAndNamedOnceInTheLog) {
    struct Case {
        std::string sql;      // puts the value into the host data
        std::string element;  // where it is read back (a line's path or a header element)
        std::string read;     // as the parser reads it
        std::string logged;   // as the log names it
    };
    // The cases change four different rows, so none overwrites another. Each unwritable character
    // becomes its own blank: the three between the words of the second case are read back as three
    // blanks, not one.
    const Case cases[] = {
        {"update MEDICINE set MED_NAME = 'Парацетамол' || ascii_char(1) || 'табл.' where MED_ID = 90035",
         "Номенклатура/Наименование", "Парацетамол табл.", "Наименование, значение \"Парацетамол[U+0001]табл.\""},
        {"update MEDICINE set MED_FULLNAME = 'Бинт' || ascii_char(8) || ascii_char(11) || ascii_char(12) || "
         "'марлевый' where MED_ID = 90036",
         "Номенклатура/ПолноеНаименование", "Бинт   марлевый",
         "ПолноеНаименование, значение \"Бинт[U+0008][U+000B][U+000C]марлевый\""},
        {"update MEDICINE set MED_NAME = 'Шприц' || ascii_char(0) || '5мл' where MED_ID = 90037",
         "Номенклатура/Наименование", "Шприц 5мл", "Наименование, значение \"Шприц[U+0000]5мл\""},
        {"update PARTNERS set PARTNER_NAME = 'ООО' || ascii_char(14) || '«Клиника»' || ascii_char(31) "
         "where PARTNER_ID = 9036",
         "Контрагент", "ООО «Клиника» ", "Контрагент, значение \"ООО[U+000E]«Клиника»[U+001F]\""},
    };
    for (const Case& c : cases) Exec(c.sql);

    const std::string status = Export(7, "907,908");
    const auto files = Files(out());
    ASSERT_EQ(files.size(), 1u) << status << LogText();
    const std::string file = out() + files[0];
    ASSERT_EQ(status, "Выполнено (" + file + ")") << LogText();
    int code = 0;
    const std::string lint = CommandOutput("xmllint --noout '" + file + "' 2>&1", &code);
    EXPECT_EQ(code, 0) << lint;
    const XmlRead x = ReadXml(file);
    ASSERT_TRUE(x.error.empty()) << x.error;
    EXPECT_EQ(x.docs.size(), 9u);

    const std::string log = LogText();
    for (const Case& c : cases) {
        size_t found = 0;
        for (const XmlDoc& d : x.docs) {
            // A comparison adds 1 when it holds. The same element name is tried in the header and
            // in the lines; where it does not belong, Get gives its marker and nothing is added.
            found += d.Get(c.element) == c.read;
            // count comes first because at throws if the line has no such path.
            for (const auto& line : d.lines) found += line.count(c.element) && line.at(c.element) == c.read;
        }
        EXPECT_GT(found, 0u) << c.element << " \"" << c.read << "\"";
        EXPECT_EQ(Occurrences(log, "Внимание! Символ, недопустимый в XML 1.0, заменён пробелом: документ " + file +
                                       ", элемент " + c.logged),
                  1u)
            << c.logged << "\n" << log;
    }
    // The total equals the number of cases, so no other value was reported and none of the four
    // twice.
    EXPECT_EQ(Occurrences(log, "недопустимый в XML 1.0"), std::size(cases)) << log;
}

TEST_F(BuhGremixTest, NamesTheFileByTheRunsMinute) {
    auto member = FindCustomerExporter(7)->Create();
    // SetClock is called on TCustomerModule, so the created member has to be of that type; the
    // null check comes before its use.
    auto* module = dynamic_cast<TCustomerModule*>(member.get());
    ASSERT_NE(module, nullptr);
    // The seconds are set to 45 to show that they are dropped and not rounded: the name has 1230.
    module->SetClock([] { return EncodeDateTime(2024, 3, 15, 12, 30, 45, 0); });
    fs::create_directories(out());
    std::string fileName;
    MemberCall call(db_);
    const std::string status = call.Run(*member, "907,908", out(), fileName);
    // A direct call returns the member's own text, not the program's status with the file name.
    EXPECT_EQ(status, "  Выгружено 13 записей");
    EXPECT_EQ(fileName, out() + "Veltarika202403151230.XML");
    EXPECT_EQ(Files(out()), std::vector<std::string>{"Veltarika202403151230.XML"});
}

// The run's encoder reaches the member's file: a goods name holding the bytes
// D0 41 (a lead byte without its continuation, then "A") is written "?A", and
// the run's record of changes names its element and row.
TEST_F(BuhGremixTest, TheRunsEncoderMeetsABadSequenceInAName) {
    auto member = FindCustomerExporter(7)->Create();
    fs::create_directories(out());
    std::string sql = MemberCall::Joined(member->GetSQL());
    const std::string name = "  MED.MED_NAME,\n";
    // The column is found by its exact text, blanks and line break included. If the query is laid
    // out differently, the test stops here and does not go on to replace at an invalid position.
    ASSERT_NE(sql.find(name), std::string::npos);
    // The octets character set holds raw bytes, so the malformed pair reaches the member as it is.
    // The name is the same on all rows, which is why the changes counted below equal the 13
    // records.
    sql.replace(sql.find(name), name.size(), "  cast(x'D041' as varchar(8) character set octets) as MED_NAME,\n");

    std::string fileName;
    MemberCall substitute(db_);
    EXPECT_EQ(substitute.Run(*member, "907,908", out(), fileName, sql), "  Выгружено 13 записей");
    EXPECT_NE(ReadFileText(fileName).find("<Наименование>?A</Наименование>"), std::string::npos);
    int code = 0;
    const std::string lint = CommandOutput("xmllint --noout '" + fileName + "' 2>&1", &code);
    EXPECT_EQ(code, 0) << lint;
    // The record of changes belongs to the encoder of this call object, so it must be read from
    // the same object that ran the member.
    const TEncodingChanges& changes = substitute.encoder.Changes();
    EXPECT_EQ(changes.Count(), 13);
    ASSERT_FALSE(changes.Samples().empty());
    EXPECT_EQ(changes.Samples()[0].Page, CodePage::Utf8);
    EXPECT_EQ(changes.Samples()[0].Field, "Наименование");
    // Rows are numbered from 1.
    EXPECT_EQ(changes.Samples()[0].Record, 1);
}

TEST_F(BuhGremixTest, EmptyPeriodWritesNothing) {
    const std::string status = Export(7, "907,908", "", "01.02.2024", "29.02.2024");
    // A period without documents is not an error: the status carries no error text, and the log
    // states that there was nothing to export.
    EXPECT_EQ(status.find("Ошибка"), std::string::npos) << status;
    EXPECT_NE(LogText().find("  Нет данных для выгрузки"), std::string::npos);
    EXPECT_TRUE(Files(out()).empty());
}

TEST_F(BuhGremixTest, AFileThatCannotBeWrittenLeavesNothingInTheOutputFolder) {
    // A folder in the place of the file of every minute the run may take.
    fs::create_directories(out());
    const DateTime now = Now();
    // A day has 1440 minutes, so m / 1440.0 moves the time on by m minutes and the names cover the
    // current minute and the nine after it. The inner folder keeps each one from being empty, so a
    // plain remove cannot clear the place.
    for (int m = 0; m < 10; ++m)
        fs::create_directories(out() + "Veltarika" + Minute(DateTime{now.days + m / 1440.0}) + ".XML/busy");
    const std::string status = Export(7, "907,908");
    EXPECT_NE(status.find("Ошибка"), std::string::npos) << status;
    EXPECT_NE(status.find("Ошибка записи файла"), std::string::npos) << status;
    // Folders put there by the test are not counted, so a partly written or temporary file would
    // show up here.
    EXPECT_TRUE(Files(out()).empty()) << Files(out()).front();
}

}  // namespace
}  // namespace lgx::test
