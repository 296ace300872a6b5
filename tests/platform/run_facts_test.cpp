// The facts a run report records and the one write that appends its line.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "platform/run_facts.h"
#include "support/temp_dir.h"

namespace lgx {
namespace {

TEST(RunFacts, AppendAddsWholeTextsAndCreatesTheFile) {
    test::TempDir tmp;
    const std::string file = tmp / "runs.jsonl";
    std::string error;
    ASSERT_TRUE(AppendWholeText(file, "{\"a\":1}\n", error)) << error;
    ASSERT_TRUE(AppendWholeText(file, "{\"b\":\"Тест\"}\n", error)) << error;
    EXPECT_EQ(test::ReadFileText(file), "{\"a\":1}\n{\"b\":\"Тест\"}\n");

    // A folder in the file's place: the reason comes back and nothing is written.
    std::filesystem::create_directories(tmp / "taken");
    EXPECT_FALSE(AppendWholeText(tmp / "taken", "x\n", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(AppendWholeText(tmp / "missing/runs.jsonl", "x\n", error));
}

TEST(RunFacts, HostClockAndOffset) {
    EXPECT_FALSE(HostName().empty());
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    EXPECT_NEAR(static_cast<double>(UnixTimeMs() / 1000), static_cast<double>(now), 5.0);
    const int offset = UtcOffsetMinutes(now);
    EXPECT_GE(offset, -14 * 60);
    EXPECT_LE(offset, 14 * 60);
    EXPECT_NE(PlatformName().find(' '), std::string::npos) << PlatformName();
}

}  // namespace
}  // namespace lgx
