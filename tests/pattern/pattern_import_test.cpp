/*
 * Checks the import of a pattern file into PRINT_FORMS, from the file's bytes to the stored row
 * and back through the pattern manager. An import decodes the file, rewrites its declaration,
 * derives the stored name from the file name and inserts or overwrites one row. The first tests
 * cover the text steps alone; the others use a fresh host database and go through a helper that
 * also checks that the connection is closed afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_db_fixture.h"
#include "infra/db/db_error.h"
#include "pattern/pattern_import.h"
#include "pattern/pattern_manager.h"
#include "infra/utils.h"
#include "infra/text_encoder.h"

namespace lgx {
namespace {

const std::string kDeclYes = R"(<?xml version="1.0" encoding="windows-1251" standalone="yes"?>)";
// Differs from the form above only by the blank before "?>"; both must be recognised.
const std::string kDeclYesBlank = R"(<?xml version="1.0" encoding="windows-1251" standalone="yes" ?>)";
const std::string kDeclNo = R"(<?xml version="1.0" encoding="windows-1251" standalone="no"?>)";
const std::string kDeclUtf8 = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>)";
const std::string kBody = "<BUHPATTERN NAME=\"Выгрузка в банк\" VERSION=\"3\">\r\n"
                          "  <ПараметрыВыгрузки><Документы>[ДокНом];[Сумма]</Документы></ПараметрыВыгрузки>\r\n"
                          "</BUHPATTERN>";
const std::string kBankName = "Office\\Экспорт в БП\\Банк";

// UTF-16LE with its byte-order mark (characters of the basic plane only).
std::string Utf16LE(const std::string& utf8) {
    // Starts with the mark FF FE, then writes each character's low byte before its high byte: Б,
    // U+0411, becomes 11 04. A code above FFFF would need a surrogate pair and does not fit this
    // scheme.
    std::string out = "\xFF\xFE";
    for (size_t i = 0; i < utf8.size();) {
        const Utf8Char c = DecodeUtf8(utf8, i);
        out += char(c.code & 0xFF);
        out += char(c.code >> 8);
        i += c.length;
    }
    return out;
}

// Only the lower-case windows-1251 declaration with standalone="yes" is replaced, and whatever
// follows it on the line is kept. The same declaration in capitals or with standalone="no" passes
// through unchanged.
TEST(PatternImportText, DeclarationRewrites) {
    struct Case {
        std::string firstLine;
        std::string stored;
    } cases[] = {
        {kDeclYes, kDeclUtf8},
        {kDeclYesBlank, kDeclUtf8},
        {kDeclNo, kDeclNo},
        {kDeclYes + "<BUHPATTERN/>", kDeclUtf8 + "<BUHPATTERN/>"},
        {R"(<?xml version="1.0" encoding="WINDOWS-1251" standalone="yes"?>)",
         R"(<?xml version="1.0" encoding="WINDOWS-1251" standalone="yes"?>)"},
        {"<BUHPATTERN/>", "<BUHPATTERN/>"},
    };
    for (const auto& c : cases) EXPECT_EQ(RewriteDeclaration(c.firstLine), c.stored) << c.firstLine;
}

// Both slash kinds separate folders, and only the last extension is removed, so Банк.v2.xml keeps
// ".v2".
TEST(PatternImportText, StoredNameFromTheFileName) {
    // The root is the first part of every stored name. This test has no database fixture to set
    // it.
    glAppPrintRoot = "Office";
    struct Case {
        const char* file;
        const char* stored;
    } cases[] = {
        {"Банк.xml", "Office\\Экспорт в БП\\Банк"},
        {"/srv/in/схемы/Банк.xml", "Office\\Экспорт в БП\\Банк"},
        {"/srv/in/Банк.v2.xml", "Office\\Экспорт в БП\\Банк.v2"},
        {"/srv/in/Банк", "Office\\Экспорт в БП\\Банк"},
        {"/srv/in/C:\\Схемы\\Банк.xml", "Office\\Экспорт в БП\\Банк"},
    };
    for (const auto& c : cases) EXPECT_EQ(ImportedPatternName(c.file), c.stored) << c.file;
    // Nothing is left before the extension, so there is no name to store under.
    EXPECT_THROW(ImportedPatternName("/srv/in/.xml"), EPatternError);
}

class PatternImport : public testing::HostDb {
protected:
    // Returns an empty text on success and the exception's message on failure. Both ways it checks
    // that the import closed the connection.
    std::string Import(const std::string& file) {
        // Leaves only the messages of the latest import in the log.
        log.clear();
        try {
            ImportPatternFile(file, db, trWrite, [&](const std::string& s) { log.push_back(s); });
        } catch (const std::exception& e) {
            EXPECT_FALSE(db.Connected()) << "connection left open after: " << e.what();
            return e.what();
        }
        EXPECT_FALSE(db.Connected());
        return "";
    }
    struct Row {
        std::string xml;
        int creator = -1;
        int deleted = -1;
        bool timed = false;
    };
    // Reads the whole table into plain values, which stay usable after the query and the
    // connection are closed. Ordering by name gives the tests fixed row indices.
    std::vector<std::pair<std::string, Row>> Rows() {
        TIBCQueryEx q(&db);
        q.SetSQL("select REP_NAME, REP_XML, CREATOR, DELETED, CHANGE_TIME from PRINT_FORMS order by REP_NAME");
        q.Open();
        std::vector<std::pair<std::string, Row>> rows;
        for (q.First(); !q.Eof(); q.Next())
            rows.push_back({q.FBN("REP_NAME").AsString(),
                            Row{q.FBN("REP_XML").AsString(), int(q.FBN("CREATOR").AsInteger()),
                                int(q.FBN("DELETED").AsInteger()), !q.FBN("CHANGE_TIME").IsNull()}});
        q.Close();
        // Ends the connection used for reading, so whatever uses the database next has to connect
        // again.
        db.Close();
        return rows;
    }
    // Test literals are UTF-8; this gives the single-byte text a windows-1251 file would hold.
    std::string Ansi(const std::string& utf8) { return TTextEncoder(CodePage::Ansi1251).Encode(utf8); }

    std::vector<std::string> log;
};

TEST_F(PatternImport, StoresTheWindows1251FileWithTheUtf8Declaration) {
    std::string file = tmp_.Write("in/Банк.xml", Ansi(kDeclYesBlank + "\n" + kBody));
    EXPECT_EQ(Import(file), "");
    EXPECT_EQ(log, (std::vector<std::string>{"Режим загрузки схемы ", "  файл загрузки : " + file,
                                             "Схема  " + file + "  загружена успешно"}));
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].first, kBankName);
    // The file has a bare LF after the declaration and no line end at its close. The stored text
    // has CRLF in both places because its lines are split and joined again.
    EXPECT_EQ(rows[0].second.xml, kDeclUtf8 + "\r\n" + kBody + "\r\n");
    EXPECT_EQ(rows[0].second.creator, 1);
    EXPECT_EQ(rows[0].second.deleted, 0);
    EXPECT_TRUE(rows[0].second.timed);

    // The run reads it back by its short name.
    TPatternDocument doc;
    TPatternManager pm(&db);
    pm.SetFolder(kExportPatternFolder);
    pm.SetPattern(&doc);
    ASSERT_TRUE(pm.LoadPatternN("Банк"));
    EXPECT_EQ(doc.Root().ReadAttrStrDef("NAME", ""), "Выгрузка в банк");
    EXPECT_EQ(doc.Root().NodeByNameEx("ПараметрыВыгрузки").NodeByNameValue("Документы"), "[ДокНом];[Сумма]");
}

TEST_F(PatternImport, DeclarationsAndEncodingsOfTheFile) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string storedFirstLine;
    } cases[] = {
        {"1251, standalone yes", Ansi(kDeclYes + "\r\n" + kBody), kDeclUtf8},
        {"1251, standalone no kept", Ansi(kDeclNo + "\r\n" + kBody), kDeclNo},
        {"UTF-8 mark", "\xEF\xBB\xBF" + kDeclUtf8 + "\r\n" + kBody, kDeclUtf8},
        {"UTF-16 mark, 1251 declaration rewritten", Utf16LE(kDeclYes + "\r\n" + kBody), kDeclUtf8},
        {"no declaration", Ansi(kBody), "<BUHPATTERN NAME=\"Выгрузка в банк\" VERSION=\"3\">"},
    };
    for (const auto& c : cases) {
        // Every case uses the same file name, so each import overwrites the row of the one before
        // and the count stays at one.
        std::string file = tmp_.Write("Банк.xml", c.bytes);
        ASSERT_EQ(Import(file), "") << c.what;
        auto rows = Rows();
        ASSERT_EQ(rows.size(), 1u);
        const std::string& xml = rows[0].second.xml;
        // Cuts the stored text at the first CRLF to compare the declaration alone, or the root tag
        // where the file had no declaration.
        EXPECT_EQ(xml.substr(0, xml.find("\r\n")), c.storedFirstLine) << c.what;
        EXPECT_NE(xml.find("Выгрузка в банк"), std::string::npos) << c.what;

        TPatternDocument doc;
        TPatternManager pm(&db);
        pm.SetFolder(kExportPatternFolder);
        pm.SetPattern(&doc);
        // Loading must work even for the row that keeps its windows-1251 declaration, since the
        // stored text is already decoded.
        ASSERT_TRUE(pm.LoadPatternN("Банк")) << c.what;
        EXPECT_EQ(doc.Root().ReadAttrStrDef("NAME", ""), "Выгрузка в банк") << c.what;
    }
}

// The folder plays no part in the stored name, but letter case does: Банк from two folders shares
// a row that ends up holding the second text, while банк gets a row of its own.
TEST_F(PatternImport, SameFileNameFromAnyFolderOverwritesOneRow) {
    EXPECT_EQ(Import(tmp_.Write("a/Банк.xml", Ansi(kDeclYes + "\n<BUHPATTERN NAME=\"первая\"/>"))), "");
    EXPECT_EQ(Import(tmp_.Write("b/c/Банк.xml", Ansi(kDeclYes + "\n<BUHPATTERN NAME=\"вторая\"/>"))), "");
    EXPECT_EQ(Import(tmp_.Write("b/банк.xml", Ansi(kDeclYes + "\n<BUHPATTERN NAME=\"строчная\"/>"))), "");
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].first, kBankName);
    EXPECT_NE(rows[0].second.xml.find("вторая"), std::string::npos);
    EXPECT_EQ(rows[1].first, "Office\\Экспорт в БП\\банк");
}

TEST_F(PatternImport, DeletedPatternIsOverwrittenAndStaysDeleted) {
    Store(kBankName, "<BUHPATTERN NAME=\"старая\"/>", 1);
    // Store has committed the row, so it survives the close, and the import has to open the
    // connection itself.
    db.Close();
    EXPECT_EQ(Import(tmp_.Write("Банк.xml", Ansi(kDeclYes + "\n<BUHPATTERN NAME=\"новая\"/>"))), "");
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].second.xml.find("новая"), std::string::npos);
    // Store wrote 0 here, so the 1 shows that the import updates the creator of an existing row as
    // well. The deleted mark below is left as it was.
    EXPECT_EQ(rows[0].second.creator, 1);
    EXPECT_EQ(rows[0].second.deleted, 1);

    TPatternDocument doc;
    TPatternManager pm(&db);
    pm.SetFolder(kExportPatternFolder);
    pm.SetPattern(&doc);
    // A row marked deleted cannot be loaded, even with the new text in it.
    EXPECT_THROW(pm.LoadPatternN("Банк"), EPatternError);
}

// The files fail at different stages: reading, decoding, the check for zero characters and
// parsing. Offsets in the encoding and zero character messages count bytes from 0, so the zero
// after "<A>" is at 3, while parser positions count characters from 1.
TEST_F(PatternImport, FailuresWriteNothingAndCloseTheConnection) {
    struct Case {
        const char* what;
        std::string file;
        std::string messageStart;
    } cases[] = {
        {"missing file", tmp_ / "нет.xml", "Ошибка! Не удалось прочитать файл " + (tmp_ / "нет.xml") + " : "},
        {"a folder", tmp_.dir(), "Ошибка! Не удалось прочитать файл "},
        {"malformed", tmp_.Write("Битый.xml", Ansi(kDeclYes + "\n<BUHPATTERN>\n<Настройки></BUHPATTERN>")),
         "Ошибка! Файл " + (tmp_ / "Битый.xml") + " : Ошибка разбора XML : Start-end tags mismatch (строка 3, позиция 14)"},
        {"broken UTF-8", tmp_.Write("Utf.xml", "\xEF\xBB\xBF<A>\xD0\xD0</A>"),
         "Ошибка! Файл " + (tmp_ / "Utf.xml") + " : Недопустимая последовательность UTF-8 в позиции 6"},
        {"NUL inside", tmp_.Write("Nul.xml", std::string("<A>\0</A>", 8)),
         "Ошибка! Файл " + (tmp_ / "Nul.xml") + " содержит нулевой символ в позиции 3"},
    };
    for (const auto& c : cases) {
        std::string m = Import(c.file);
        // Only the start is compared, because a read failure can go on with the system's own
        // wording.
        EXPECT_EQ(m.substr(0, c.messageStart.size()), c.messageStart) << c.what << ": " << m;
        // The two opening messages are logged before the failure, and the success line must not
        // follow them.
        EXPECT_EQ(log.size(), 2u) << c.what;
    }
    EXPECT_TRUE(Rows().empty());
}

// The name of 240 letters plus ".xml" makes 244 characters, short enough for common file systems
// but too long for the column. Callers can still catch the error as EDbError even though the text
// has gained the import's prefix.
TEST_F(PatternImport, DatabaseErrorKeepsItsClassWithThePrefix) {
    // A name longer than REP_NAME holds.
    std::string file = tmp_.Write(std::string(240, 'x') + ".xml", Ansi(kDeclYes + "\n<BUHPATTERN/>"));
    try {
        // The import is called directly because the helper reduces an exception to its text and
        // would lose the class. It also shows that an import can run without a log callback.
        ImportPatternFile(file, db, trWrite, nullptr);
        FAIL() << "no error";
    } catch (const EDbError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Ошибка! ", 0), 0u) << e.what();
    }
    EXPECT_FALSE(db.Connected());

    // A character the database's WIN1251 text cannot hold is refused, not replaced.
    file = tmp_.Write("Галочка.xml", "\xEF\xBB\xBF<BUHPATTERN NAME=\"\xE2\x9C\x93\"/>");
    try {
        ImportPatternFile(file, db, trWrite, nullptr);
        FAIL() << "no error";
    } catch (const EDbError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Ошибка! ", 0), 0u) << e.what();
    }
    EXPECT_FALSE(db.Connected());
    // Neither refused import may leave a row behind.
    EXPECT_TRUE(Rows().empty());
}

}  // namespace
}  // namespace lgx
