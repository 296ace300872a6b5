/*
 * Moves a pattern from a file into a PRINT_FORMS row. ImportPatternFile drives the steps: it opens
 * the connection if needed, reads and normalises the text, derives the stored name, parses the
 * text once as a check, and only then executes the statement and commits. The helpers raise errors
 * without the "Ошибка! " prefix, which the outermost handlers add once.
 */
#include "pattern/pattern_import.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "delivery/progress_log.h"
#include "infra/db/close_on_exit.h"
#include "infra/db/db_error.h"
#include "infra/db/ibc_query.h"
#include "infra/logger.h"
#include "pattern/pattern_document.h"
#include "pattern/pattern_manager.h"
#include "pattern/text_decode.h"
#include "platform/codepage.h"
#include "platform/fs_path.h"
#include "platform/paths.h"

namespace lgx {

namespace {

// These are matched character for character, so a declaration with other spacing, quotes or letter
// case is left as it is.
constexpr const char* kDeclYes = R"(<?xml version="1.0" encoding="windows-1251" standalone="yes"?>)";
constexpr const char* kDeclYesBlank = R"(<?xml version="1.0" encoding="windows-1251" standalone="yes" ?>)";
constexpr const char* kDeclUtf8 = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>)";

constexpr const char* kStoreSql =
    "update or insert into PRINT_FORMS (REP_NAME, CREATOR, REP_XML, CHANGE_TIME) "
    "values (:REP_NAME, 1, :REP_XML, current_timestamp) matching (REP_NAME)";

void ReplaceFirst(std::string& s, std::string_view from, std::string_view to) {
    size_t p = s.find(from);
    if (p != std::string::npos) s.replace(p, from.size(), to);
}

void Report(const TPatternLogEvent& log, const std::string& s) { WriteLog(s, log); }

std::string ReadFileBytes(const std::string& fileName) {
    // Cleared so that a value left by an earlier call is not reported as the reason; if it is
    // still zero on failure, the general text is used.
    errno = 0;
    std::ifstream f(FsPath(fileName), std::ios::binary);
    auto fail = [&] {
        std::string reason = errno ? std::generic_category().message(errno) : "ошибка чтения";
        return EPatternError("Не удалось прочитать файл " + fileName + " : " + reason);
    };
    if (!f) throw fail();
    std::string bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        // The stream library reports some read errors (a folder, say) by throwing.
        throw fail();
    }
    if (f.bad()) throw fail();
    return bytes;
}

}  // namespace

std::string ImportedPatternName(const std::string& fileName) {
    // "\" separates folders in stored names, so it never stays in the short name.
    std::string name = ExtractFileBaseName(fileName);
    // If the base name still reads "a\b", only "b" is kept. A name ending in "\" becomes empty and
    // is refused below, as it would otherwise be stored under the bare folder name.
    if (size_t p = name.find_last_of(kStoredNameDelim); p != std::string::npos) name.erase(0, p + 1);
    if (name.empty()) throw EPatternError("Не удалось определить имя схемы по имени файла " + fileName);
    return GetFullFolder(kExportPatternFolder) + name;
}

std::string RewriteDeclaration(const std::string& firstLine) {
    std::string s = firstLine;
    // The order matters: the first call turns the form without a blank into the form with one, and
    // the second turns that into the UTF-8 declaration. Swapped, a line without the blank would
    // stop at the windows-1251 form.
    ReplaceFirst(s, kDeclYes, kDeclYesBlank);
    ReplaceFirst(s, kDeclYesBlank, kDeclUtf8);
    return s;
}

std::string ReadPatternFileText(const std::string& fileName) {
    std::string bytes = ReadFileBytes(fileName);
    TTextBom bom = DetectBom(bytes);
    std::string text;
    try {
        text = bom == TTextBom::None ? CodePageToUtf8(bytes, CodePage::Ansi1251) : DecodeUnicodeText(bytes, bom);
    } catch (const EPatternError& e) {
        throw EPatternError("Файл " + fileName + " : " + e.what());
    }
    // Checked after decoding, because UTF-16 bytes hold zeros for plain Latin letters. The
    // reported position is a byte offset from 0 in the UTF-8 text.
    if (size_t z = text.find('\0'); z != std::string::npos)
        throw EPatternError("Файл " + fileName + " содержит нулевой символ в позиции " + std::to_string(z));
    std::vector<std::string> lines = SplitTextLines(text);
    if (!lines.empty()) lines[0] = RewriteDeclaration(lines[0]);
    return JoinTextLines(lines);
}

void ImportPatternFile(const std::string& fileName, TDbConnection& conn, TDbTransaction& trWrite,
                       const TPatternLogEvent& log) {
    try {
        // Set up before the connection is opened, so it covers every later step. A connection that
        // was already open on entry is closed as well.
        TCloseOnExit guard(conn);
        if (!conn.Connected()) conn.Open();
        Report(log, "Режим загрузки схемы ");
        Report(log, "  файл загрузки : " + fileName);

        std::string text = ReadPatternFileText(fileName);
        std::string name = ImportedPatternName(fileName);
        // A text the run could not parse is refused here rather than stored.
        {
            // Uses the same load that TdmPatternMenu::LoadPattern applies to the stored text, so
            // both judge it alike. The parsed tree is thrown away; what gets stored is the text
            // itself.
            TPatternDocument check;
            try {
                check.LoadFromUnicodeText(text);
            } catch (const EPatternError& e) {
                throw EPatternError("Файл " + fileName + " : " + e.what());
            }
        }
        {
            // The block ends the query's life before the connection is closed below.
            TIBCQueryEx q(&conn, "qrLoadPattern");
            q.SetTransaction(&trWrite);
            q.SetSQL(kStoreSql);
            q.ParamByName("REP_NAME").SetValue(Value(name));
            q.ParamByName("REP_XML").SetValue(Value(text));
            q.ExecSQL();
            if (trWrite.Active()) trWrite.Commit();
            if (q.RowsAffected() == 0) throw EPatternError("Схема не загружена");
        }
        Report(log, "Схема  " + fileName + "  загружена успешно");
        conn.Close();
    } catch (EDbError& e) {
        // The message is changed inside the caught object and that object is rethrown, which keeps
        // its class. This handler has to stand before the general one, which turns what it catches
        // into EPatternError.
        e.SetMessage("Ошибка! " + e.Message());
        throw;
    } catch (const std::exception& e) {
        // For a malformed file x.xml the parts add up to "Ошибка! Файл x.xml : Ошибка разбора XML
        // : ...".
        throw EPatternError("Ошибка! " + std::string(e.what()));
    }
}

}  // namespace lgx
