// Whole runs of a customer exporter as the user runs it: a document-wise
// pattern with its export code imported with "-L", the program run for a
// period against a private copy of the generated host database, and the
// written DBF tables read back by Debian's readers (read_dbf.py).
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/app_process.h"
#include "support/command_output.h"

namespace lgx::test {

// One table as the readers see it.
struct DbfRead {
    int version = 0;  // first header byte
    std::vector<std::string> fields;  // "NAME:T:len:dec"
    std::vector<std::map<std::string, std::string>> rows;
    std::string error;  // what the reader said when it failed

    // The rows whose field has the value.
    std::vector<std::map<std::string, std::string>> Where(const std::string& field, const std::string& value) const {
        std::vector<std::map<std::string, std::string>> out;
        for (const auto& r : rows)
            if (r.count(field) && r.at(field) == value) out.push_back(r);
        return out;
    }
};

inline DbfRead ReadDbf(const std::string& path, const std::string& encoding) {
    const std::string script = std::string(LGX_SOURCE_DIR) + "/tests/customers/read_dbf.py";
    int code = 0;
    const std::string out =
        CommandOutput("/usr/bin/python3 '" + script + "' '" + path + "' " + encoding + " 2>&1", &code);
    DbfRead r;
    if (code != 0) {
        r.error = out;
        return r;
    }
    size_t start = 0;
    for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1) {
        const std::string line = out.substr(start, nl - start);
        if (line.rfind("#version ", 0) == 0) {
            r.version = std::stoi(line.substr(9, 2), nullptr, 16);
        } else if (line.rfind("#fields ", 0) == 0) {
            std::string rest = line.substr(8);
            for (size_t p = 0; p < rest.size();) {
                size_t sp = rest.find(' ', p);
                r.fields.push_back(rest.substr(p, sp == std::string::npos ? std::string::npos : sp - p));
                if (sp == std::string::npos) break;
                p = sp + 1;
            }
        } else {
            std::map<std::string, std::string> row;
            for (size_t p = 0; p <= line.size();) {
                size_t us = line.find('\x1f', p);
                std::string kv = line.substr(p, us == std::string::npos ? std::string::npos : us - p);
                size_t eq = kv.find('=');
                if (eq != std::string::npos) row[kv.substr(0, eq)] = kv.substr(eq + 1);
                if (us == std::string::npos) break;
                p = us + 1;
            }
            r.rows.push_back(std::move(row));
        }
    }
    return r;
}

// Checks the named fields of a record; the failure names the record's key.
inline void ExpectFields(const std::map<std::string, std::string>& row,
                         const std::vector<std::pair<std::string, std::string>>& expected, const std::string& what) {
    for (const auto& [field, value] : expected) {
        auto it = row.find(field);
        if (it == row.end()) {
            ADD_FAILURE() << what << ": no field " << field;
            continue;
        }
        EXPECT_EQ(it->second, value) << what << ": " << field;
    }
}

class CustomerRunTest : public AppProcessTest {
protected:
    // The pattern's "ПараметрыВыгрузки" children besides "КодВыгрузки".
    static std::string PatternXml(int code, const std::string& extraParams, const std::string& deps) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<BUHPATTERN NAME=\"Выгрузка " + std::to_string(code) +
               "\" VERSION=\"1.0\" EDIT_DATE=\"01.03.2024\" OUTPATH=\"\" DEPS=\"" + deps +
               "\" PATTERNTYPE=\"ПоДокументам\" FILENAME=\"\"><Настройки НеПроверятьТО=\"Да\"/>"
               "<ОбъектыВыгрузки/><ПараметрыВыгрузки><КодВыгрузки>" +
               std::to_string(code) + "</КодВыгрузки>" + extraParams + "</ПараметрыВыгрузки></BUHPATTERN>";
    }

    // Imports the pattern "Код<code>" with "-L" and exports the period of the
    // departments with it; returns the status entry.
    std::string Export(int code, const std::string& deps, const std::string& extraParams = "",
                       const std::string& from = "01.03.2024", const std::string& to = "31.03.2024") {
        const std::string name = "Код" + std::to_string(code);
        // A UTF-8 file carries its byte-order mark; without one the import reads Windows-1251.
        const std::string file = tmp_.Write(name + ".xml", "\xEF\xBB\xBF" + PatternXml(code, extraParams, deps));
        EXPECT_EQ(Run("-L '" + file + "'"), 0);
        tmp_.Write("app/Ledgrix.ini", "[PARAMS]\nUSERNAME=SYSDBA\nPASSWORD=masterkey\nPATTERN=" + name +
                                          "\nTYPE_ID=3\nTYPE_V1=" + from + "\nTYPE_V2=" + to + "\nOUTDIR=" + out() +
                                          "\n");
        EXPECT_EQ(Run(""), 0);
        return Status();
    }

    std::string out() const { return tmp_ / "out/"; }
    std::string TempFolder() const { return tmp_ / "tmp/"; }

    // Names of the files in a folder, sorted.
    static std::vector<std::string> Files(const std::string& dir) {
        std::vector<std::string> names;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(dir, ec))
            if (e.is_regular_file()) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A query's rows on the test's database as "v1|v2|..." lines (null as "None").
    std::vector<std::string> Select(const std::string& sql) {
        TDbConnection db;
        db.SetServer(TDbConnection::kEmbedded);
        db.SetDatabase(db_);
        db.SetUsername("SYSDBA");
        TDbTransaction tr(&db, TIsolation::ReadCommittedReadOnly);
        db.SetDefaultTransaction(&tr);
        TIBCQueryEx q(&db, "qrCheck");
        q.SetSQL(sql);
        q.Open();
        std::vector<std::string> rows;
        for (q.First(); !q.Eof(); q.Next()) {
            std::string line;
            for (size_t i = 0; i < q.FieldCount(); ++i) {
                if (i) line += '|';
                line += q.Fields(i).IsNull() ? "None" : q.Fields(i).AsString();
            }
            rows.push_back(line);
        }
        q.Close();
        db.Close();
        return rows;
    }
};

}  // namespace lgx::test
