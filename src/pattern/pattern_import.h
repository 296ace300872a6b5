// The "-L" import: stores a pattern file in PRINT_FORMS under
// root\Экспорт в БП\<file name without folder and extension>.
//
// The file is read whole: with a byte-order mark (UTF-8, UTF-16) by that mark,
// otherwise as Windows-1251. In its first line the windows-1251 declaration
// with standalone="yes" (with or without a blank before "?>") becomes
// <?xml version="1.0" encoding="utf-8" standalone="no"?>; any other first line
// stays. The lines are stored joined with CR LF; the text must be well-formed
// XML. An existing row of that name is overwritten in place (XML, creator 1,
// time; DELETED stays as it was), otherwise a row is added, and the statement
// commits. Nothing is written unless the whole file was read and decoded.
//
// Reports "Режим загрузки схемы ", "  файл загрузки : " + file and, at the
// end, "Схема  " + file + "  загружена успешно" through the log callback.
// Every failure is raised with "Ошибка! " in front of its text (a database
// error keeps its class). The connection is opened first and closed on every
// way out.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "infra/db/connection.h"
#include "infra/db/transaction.h"

namespace lgx {

using TPatternLogEvent = std::function<void(const std::string&)>;

// The stored name of an imported file: the name without folder ("/" or "\")
// and extension, under root\Экспорт в БП\ ; raises for an empty name.
std::string ImportedPatternName(const std::string& fileName);

// The file's text as it is stored: decoded, the declaration rewritten, lines
// joined. Raises EPatternError (without the "Ошибка! " prefix) when the file
// cannot be read or decoded.
std::string ReadPatternFileText(const std::string& fileName);

// The two declaration rewrites of the first line.
std::string RewriteDeclaration(const std::string& firstLine);

// Imports the file through the connection, writing in trWrite.
void ImportPatternFile(const std::string& fileName, TDbConnection& conn, TDbTransaction& trWrite,
                       const TPatternLogEvent& log);

}  // namespace lgx
