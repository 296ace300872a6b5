// Every command of the documents that stands in a fenced block marked
// "```sh example" runs as written: README.md, demo/README.md and docs/*.md,
// each file's commands in order, against the demo database in a folder of the
// test's own. A command must start the program (any folder in front of
// "Ledgrix") or the documentation generator; environment assignments in front
// of it are the test's own, and the output folder of "-PATH:" is moved into
// the test's folder. An export must end with the status "Выполнено (...)".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app_process.h"
#include "support/command_output.h"
#include "support/markdown_blocks.h"

namespace lgx::test {
namespace {

inline constexpr const char* kExampleInfo = "sh example";

// The documents whose example blocks run, relative to the source folder.
std::vector<std::string> DocumentsWithExamples() {
    std::vector<std::string> files = {"README.md", "demo/README.md"};
    std::vector<std::string> docs;
    for (const auto& e : fs::directory_iterator(fs::path(LGX_SOURCE_DIR) / "docs"))
        if (e.path().extension() == ".md") docs.push_back("docs/" + e.path().filename().string());
    std::sort(docs.begin(), docs.end());
    files.insert(files.end(), docs.begin(), docs.end());
    return files;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool IsSwitch(const std::string& word, const std::string& name) {
    if (word.size() <= name.size() + 1 || (word[0] != '-' && word[0] != '/')) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(word[1 + i])) != name[i]) return false;
    return true;
}

std::string BaseName(const std::string& path) { return fs::path(path).filename().string(); }

class DocExamplesTest : public AppProcessTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        AppProcessTest::SetUp();
        if (IsSkipped()) return;
        fs::create_directory_symlink(std::string(LGX_SOURCE_DIR) + "/demo", tmp_ / "demo");
        fs::create_directories(out());
    }
    std::string out() const { return tmp_ / "out/"; }

    // Runs one line of an example block.
    void RunExample(const std::string& line) {
        std::vector<std::string> words = Words(line);
        size_t program = 0;
        while (program < words.size() && words[program].find('=') != std::string::npos) ++program;
        ASSERT_LT(program, words.size()) << "no command in: " << line;
        std::vector<std::string> args(words.begin() + static_cast<long>(program) + 1, words.end());
        const std::string name = BaseName(words[program]);
        if (name == "ledgrix-docgen") {
            // The documents it writes are checked by generated_docs_test.cpp;
            // here only that the command runs.
            args.erase(std::find(args.begin(), args.end(), ">"), args.end());
            std::string cmd = "'" + std::string(LGX_BINARY_DIR) + "/ledgrix-docgen'";
            for (const auto& a : args) cmd += " " + a;
            int code = -1;
            CommandOutput(cmd + " > /dev/null 2>&1", &code);
            EXPECT_EQ(code, 0) << line;
            return;
        }
        ASSERT_EQ(name, "Ledgrix") << "a command of an example block must start Ledgrix or ledgrix-docgen: " << line;
        bool exports = true, checks = false;
        std::string joined;
        for (std::string& a : args) {
            if (IsSwitch(a, "PATH")) a = a.substr(0, 6) + out();
            if (a == "-L" || a == "/L" || a == "-l" || a == "/l" || a == "/?") exports = false;
            if (IsSwitch(a + " ", "CHECK") || IsSwitch(a, "PREVIEW")) checks = true;
            joined += (joined.empty() ? "" : " ") + a;
        }
        // A fresh INI file: the status entry the command writes is its own.
        tmp_.Write("app/Ledgrix.ini", "[PARAMS]\nUSERNAME=EXS_USER\nPASSWORD=x\n");
        ASSERT_EQ(Run(joined), 0) << line;
        if (checks) {
            // A check of a demo pattern finds nothing and records no status.
            EXPECT_NE(ReadFileText(tmp_ / "out.txt").find("Проверка схемы: замечаний нет"), std::string::npos)
                << line << "\n" << ReadFileText(tmp_ / "out.txt");
            EXPECT_EQ(Status(), "") << line;
        } else if (exports) {
            EXPECT_EQ(Status().rfind("Выполнено (", 0), 0u) << line << "\n" << Status() << "\n" << LogText();
        }
    }
};

TEST_P(DocExamplesTest, CommandsRunAsWritten) {
    const std::string text = ReadFileText(std::string(LGX_SOURCE_DIR) + "/" + GetParam());
    for (const std::string& line : FencedBlockLines(text, kExampleInfo)) {
        SCOPED_TRACE(GetParam() + ": " + line);
        RunExample(line);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, DocExamplesTest, ::testing::ValuesIn(DocumentsWithExamples()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// A marker typed wrongly would silently run nothing: the documents that show
// how to run the program must keep their examples.
TEST(DocExamples, TheDocumentsThatShowRunsHaveExamples) {
    for (const char* file : {"README.md", "demo/README.md", "docs/configuration.md", "docs/operations.md",
                             "docs/patterns.md", "docs/customer-exporters.md"}) {
        const std::string text = ReadFileText(std::string(LGX_SOURCE_DIR) + "/" + file);
        EXPECT_FALSE(FencedBlockLines(text, kExampleInfo).empty()) << file << " has no ```sh example block";
    }
}

TEST(DocExamples, BlocksAreReadLineByLine) {
    const std::string text =
        "x\n```sh example\nLedgrix -L a.xml\n\n# comment\nLedgrix /?\n```\n```sh\nnot this\n```\n"
        "```sh example\r\nLedgrix -T:3\r\n```\r\n";
    EXPECT_EQ(FencedBlockLines(text, kExampleInfo),
              (std::vector<std::string>{"Ledgrix -L a.xml", "Ledgrix /?", "Ledgrix -T:3"}));
}

}  // namespace
}  // namespace lgx::test
