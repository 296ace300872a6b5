/*
 * Reads SQL files whole, has SplitSqlScript cut them into statements and runs these one by one on
 * the given context. The first failure ends the run with an exception.
 */
#include "schema_apply.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "sql_script.h"

namespace hostdb {

std::string ReadTextFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("Не найден файл " + path);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void ApplyScript(GenContext& g, const std::string& path) {
    for (const auto& stmt : SplitSqlScript(ReadTextFile(path))) {
        try {
            g.Exec(stmt);
        } catch (const std::exception& e) {
            // Adds the file and the start of the statement, since the engine's message alone would
            // not tell which script failed.
            throw std::runtime_error(path + ": " + e.what() + "\n" + stmt.substr(0, 200));
        }
    }
}

void ApplySchema(GenContext& g, const std::string& hostdbDir) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(hostdbDir + "/schema"))
        if (e.path().extension() == ".sql") files.push_back(e.path().string());
    if (files.empty()) throw std::runtime_error("Нет скриптов схемы в " + hostdbDir + "/schema");
    // Directory iteration has no defined order. Names compare as text, so "10.sql" runs before
    // "2.sql".
    std::sort(files.begin(), files.end());
    for (const auto& f : files) ApplyScript(g, f);
}

std::vector<std::string> ExtraFixtures(const std::string& hostdbDir) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(hostdbDir)) {
        const std::string name = e.path().filename().string();
        // The underscore keeps fixture.sql itself out. Finding nothing is fine here, unlike in
        // ApplySchema.
        if (name.rfind("fixture_", 0) == 0 && e.path().extension() == ".sql") files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace hostdb
