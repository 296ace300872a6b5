/*
 * Checks the functions that read run settings from XML nodes into TExpParams and those that
 * validate texts such as format names and identifier lists. XML input is parsed by Xml, and a node
 * of it goes to the function under test. Problems surface in two ways: incompatible switches and
 * an unusable upload target come back as warning texts with the settings changed, while a bad
 * port, inventory code or list throws ELgxError.
 */
#include "app/run_settings.h"

#include <gtest/gtest.h>

#include "infra/errors.h"

namespace lgx {
namespace {

// The first element of an XML text.
struct Xml {
    // Owns the tree that the nodes from root() point into, so they are valid only while this
    // object lives. A temporary lasts to the end of the full expression, which is why
    // Xml(...).root() can be passed straight to a call.
    pugi::xml_document doc;
    // Text that does not parse is reported here with its content, not just as a wrong setting
    // further on.
    explicit Xml(const std::string& text) { EXPECT_TRUE(doc.load_string(text.c_str())) << text; }
    pugi::xml_node root() const { return doc.document_element(); }
};

// Nothing is trimmed or case-folded: "TXT формат " with a trailing space gives -1 just as an empty
// text does.
TEST(RunSettings, OutputFormatCodesAreExact) {
    struct {
        const char* text;
        int16_t code;
    } cases[] = {
        {"DBF формат", 1}, {"XML формат 1С ver 8", 2}, {"XLS формат", 3}, {"TXT формат", 4},
        {"txt формат", -1}, {"TXT формат ", -1}, {"ПоДокументам", -1}, {"", -1},
        {"XML формат 1C ver 8", -1},  // Latin C
    };
    for (const auto& c : cases) EXPECT_EQ(GetOutputFrmt(c.text), c.code) << c.text;
}

TEST(RunSettings, SwitchesAreTrueOnlyForDaAndTakeTheirDefaults) {
    TExpParams p;
    ReadRunSwitches(Xml("<Настройки/>").root(), p);
    EXPECT_TRUE(p.DetailKKM);
    EXPECT_TRUE(p.ExtDocInfo);
    // Joined with || so that one switch defaulting to true is enough to fail the expectation.
    EXPECT_FALSE(p.DoCalc || p.DoReCalc || p.NotControlDicLink || p.SingleDepFile || p.isControlBorder ||
                 p.CombyPaySep || p.GiftCardSep || p.ExtDicInfo || p.DetailUser || p.ExpenseInvoice ||
                 p.TO_Meds || p.DetailCat);

    Xml on(R"(<Настройки ДорассчитатьНедостающиеТО="Да" ПересчитатьВсеТОзаПериод="Да" НеПроверятьПривязки="Да"
        ОтдФайлНаОтдел="Да" КонтролироватьГраницыПериодаВыгрузки="Да" ДетализироватьПоКассам="ДА"
        ВыделитьКомбинированнуюОплату="Да" ВыделитьСуммыОплатПоПодарочнойКарте="Да" ДопИнфоПоДокументам="Нет"
        НоменклатураПост="Да" ДетализироватьПоСотрудникам="Да" РасходПоПриходнымНакладным="Да"
        НоменклатураТО="да" ДетализироватьПоКатегориям="Да"/>)");
    // p still holds the first read, where DetailKKM and ExtDocInfo were true, so their false below
    // shows that a present attribute overwrites the old value. "ДА", "да" and "Нет" all count as
    // false.
    ReadRunSwitches(on.root(), p);
    EXPECT_TRUE(p.DoCalc && p.DoReCalc && p.NotControlDicLink && p.SingleDepFile && p.isControlBorder &&
                p.CombyPaySep && p.GiftCardSep && p.ExtDicInfo && p.DetailUser && p.ExpenseInvoice && p.DetailCat);
    EXPECT_FALSE(p.DetailKKM) << "\"ДА\" is not \"Да\"";
    EXPECT_FALSE(p.TO_Meds);
    EXPECT_FALSE(p.ExtDocInfo);
}

// ExpenseInvoice wins over both other switches, and TO_Meds wins over DetailCat. The order of the
// checks decides the case with all three on: TO_Meds and DetailCat are already off when that last
// pair is compared, so w3 has no cause.
TEST(RunSettings, IncompatibleSwitchesAreTurnedOffInOrder) {
    const std::string w1 = "Внимание! \"НоменклатураТО = ВЫКЛ\". Параметр несовместим с \"РасходПоПриходнымНакладным\"";
    const std::string w2 =
        "Внимание! \"ДетализироватьПоКатегориям = ВЫКЛ\". Параметр несовместим с \"РасходПоПриходнымНакладным\"";
    const std::string w3 = "Внимание! \"ДетализироватьПоКатегориям = ВЫКЛ\". Параметр несовместим с \"НоменклатураТО\"";
    struct {
        bool expense, toMeds, cat;
        std::vector<std::string> warnings;
        bool toMedsAfter, catAfter;
    } cases[] = {
        {true, true, true, {w1, w2}, false, false},  // all three on: the third warning is not written
        {true, true, false, {w1}, false, false},
        {true, false, true, {w2}, false, false},
        {false, true, true, {w3}, true, false},
        {false, true, false, {}, true, false},
        {false, false, true, {}, false, true},
    };
    for (const auto& c : cases) {
        TExpParams p;
        p.ExpenseInvoice = c.expense;
        p.TO_Meds = c.toMeds;
        p.DetailCat = c.cat;
        EXPECT_EQ(ResolveIncompatibleSwitches(p), c.warnings);
        EXPECT_EQ(p.TO_Meds, c.toMedsAfter);
        EXPECT_EQ(p.DetailCat, c.catAfter);
        EXPECT_EQ(p.ExpenseInvoice, c.expense);
    }
}

// Absent and empty differ: without the attribute the check runs, with "" it does not. Text other
// than the exact "Нет", such as "нет", turns the check off.
TEST(RunSettings, GoodsReportCheckRunsOnlyForNetOrAbsent) {
    struct {
        const char* attrs;
        bool check;
    } cases[] = {
        {"", true}, {"НеПроверятьТО=\"Нет\"", true}, {"НеПроверятьТО=\"Да\"", false},
        {"НеПроверятьТО=\"нет\"", false}, {"НеПроверятьТО=\"\"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GoodsReportCheckWanted(Xml(std::string("<Настройки ") + c.attrs + "/>").root()), c.check)
            << c.attrs;
    // The element is called Н here, so the attribute is read from whatever node is passed, without
    // regard to its name.
    EXPECT_TRUE(IgnoreBadReports(Xml("<Н ИгнорироватьНеактуальностьТО=\"Да\"/>").root()));
    EXPECT_FALSE(IgnoreBadReports(Xml("<Н/>").root()));
}

// An empty Target means local output. "ftp" gives it silently, as if no method were named, while
// "FTP" without an FTP node and the methods API and EMAIL give it with a warning.
TEST(RunSettings, UploadTarget) {
    const std::string ftpWarn = "Внимание! Ошибка чтения параметров FTP. Выгрузка в локальный каталог.";
    const std::string methodWarn = "Внимание! Метод выгрузки не реализован. Выгрузка в локальный каталог.";
    struct {
        const char* xml;
        const char* target;
        std::vector<std::string> warnings;
    } cases[] = {
        {"<П/>", "", {}},
        {"<П><Выгрузка>ftp</Выгрузка><FTP Host='h'/></П>", "", {}},  // lower case is local output
        {"<П><Выгрузка>FTP</Выгрузка></П>", "", {ftpWarn}},
        {"<П><Выгрузка>API</Выгрузка></П>", "", {methodWarn}},
        {"<П><Выгрузка>EMAIL</Выгрузка></П>", "", {methodWarn}},
        {"<П><Выгрузка>FTP</Выгрузка><FTP Host='srv:2121' User='u' Password='p' Dir='/in'/></П>", "FTP", {}},
    };
    for (const auto& c : cases) {
        TExpParams p;
        EXPECT_EQ(ReadUploadTarget(Xml(c.xml).root(), p), c.warnings) << c.xml;
        EXPECT_EQ(p.Target, c.target) << c.xml;
    }
    TExpParams p;
    ReadUploadTarget(Xml("<П><Выгрузка>FTP</Выгрузка><FTP Host='h' Port='40000' User='u'/></П>").root(), p);
    EXPECT_EQ(p.FTP.FtpHost, "h");
    EXPECT_EQ(p.FTP.FtpPort, 40000);
    EXPECT_EQ(p.FTP.FtpUser, "u");
    EXPECT_EQ(p.FTP.FtpPassword, "");
    // Read into the same p, whose port is 40000 by now, so 21 shows that an FTP node without Port
    // resets the value.
    ReadUploadTarget(Xml("<П><Выгрузка>FTP</Выгрузка><FTP/></П>").root(), p);
    EXPECT_EQ(p.FTP.FtpPort, 21);
}

// Text that is not a number gives the default 21, but a number outside 1 to 65535 is refused. The
// range is judged on the full value: cut to 16 bits, -25536 would become 40000 and 65536 would
// become 0. The long row of nines overflows even 64 bits and still counts as a number out of
// range, not as text. Surrounding spaces and a plus sign are accepted.
TEST(RunSettings, FtpPortRange) {
    struct Case {
        const char* port;  // the attribute, nullptr: none
        int expect;        // 0: refused
    } cases[] = {
        {nullptr, 21}, {"1", 1},     {"2121", 2121}, {"32767", 32767}, {"32768", 32768},  {"65535", 65535},
        {" +990 ", 990}, {"abc", 21}, {"", 21},       {"12x", 21},      {"0", 0},          {"65536", 0},
        {"-1", 0},       {"-25536", 0}, {"99999999999999999999", 0},
    };
    for (const auto& c : cases) {
        std::string xml = "<П><Выгрузка>FTP</Выгрузка><FTP Host='h'";
        // For nullptr the attribute is left out altogether, which is a different input from
        // Port='' although both give 21.
        if (c.port) xml += std::string(" Port='") + c.port + "'";
        xml += "/></П>";
        TExpParams p;
        // 0 can mark a refusal because it is itself no valid port.
        if (c.expect == 0) {
            try {
                ReadUploadTarget(Xml(xml).root(), p);
                ADD_FAILURE() << "accepted " << c.port;
            } catch (const ELgxError& e) {
                EXPECT_EQ(std::string(e.what()), std::string("Неверное значение атрибута Port узла FTP: \"") + c.port +
                                                     "\" (ожидается номер порта от 1 до 65535)");
            }
            continue;
        }
        ReadUploadTarget(Xml(xml).root(), p);
        EXPECT_EQ(p.FTP.FtpPort, c.expect) << (c.port ? c.port : "(none)");
    }
}

// A missing node and a node without the code both give -1000, but a code that is present and not a
// number throws.
TEST(RunSettings, StartInventoryCode) {
    EXPECT_EQ(ReadStartInventoryCode(Xml("<П/>").root()), -1000);
    EXPECT_EQ(ReadStartInventoryCode(Xml("<П><СтартоваяИнвентаризация/></П>").root()), -1000);
    EXPECT_EQ(ReadStartInventoryCode(Xml("<П><СтартоваяИнвентаризация КодСправочника='7'/></П>").root()), 7);
    EXPECT_THROW(ReadStartInventoryCode(Xml("<П><СтартоваяИнвентаризация КодСправочника='x'/></П>").root()),
                 ELgxError);
}

// ParseDepList skips empty entries, so "1001,,1002" gives two numbers and "," gives none. Spaces
// around a number are dropped, but "1 2" is refused because a space does not separate. Each number
// must fit int16_t, which rules out 70000.
TEST(RunSettings, IdListsThatReachSql) {
    EXPECT_EQ(ParseDepList("1001,,1002"), (std::vector<int16_t>{1001, 1002}));
    EXPECT_EQ(ParseDepList(" 900 , 901"), (std::vector<int16_t>{900, 901}));
    EXPECT_TRUE(ParseDepList(",").empty());
    for (const char* bad : {"1001;1002", "1001) or (1=1", "abc", "70000", "1 2"}) {
        try {
            ParseDepList(bad);
            ADD_FAILURE() << bad;
        } catch (const ELgxError& e) {
            EXPECT_EQ(std::string(e.what()), "Неверное значение списка отделов: \"" + std::string(bad) +
                                                 "\" (ожидаются целые числа через запятую)");
        }
    }
    // CheckIdList accepts an empty list and negative numbers. An empty entry, as in "1,,2", passes
    // only when the third argument is true.
    EXPECT_NO_THROW(CheckIdList("", "списка видов товара"));
    EXPECT_NO_THROW(CheckIdList("1, 2,-3", "списка видов товара"));
    EXPECT_THROW(CheckIdList("1,,2", "списка видов товара"), ELgxError);
    EXPECT_NO_THROW(CheckIdList("1,,2", "списка отделов", true));
    EXPECT_THROW(CheckIdList("1) union select", "списка видов товара"), ELgxError);
}

}  // namespace
}  // namespace lgx
