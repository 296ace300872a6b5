#include "app/run_switches.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace lgx {
namespace {

using Args = std::vector<std::string>;

struct SwitchCase {
    Args args;
    const char* name;
    std::optional<std::string> value;
};

TEST(RunSwitches, FindSwitchValue) {
    const SwitchCase cases[] = {
        {{"/PATH:C:\\out"}, "PATH", "C:\\out"},
        {{"/PATHC:\\out"}, "PATH", "C:\\out"},
        {{"/PATH::x"}, "PATH", ":x"},  // only one ":" is skipped
        {{"/pattern:Sales"}, "PATTERN", "Sales"},
        {{"-PATTERN:Sales"}, "PATTERN", "Sales"},
        {{"/DEPS"}, "DEPS", ""},                  // the switch alone: found, empty
        {{"/DEPS", "1001"}, "DEPS", ""},          // the next argument is never the value
        {{"/DEPS:1001,1002"}, "DEPS", "1001,1002"},
        {{"PATH:x"}, "PATH", std::nullopt},       // no switch character
        {{"/PAT"}, "PATH", std::nullopt},         // shorter than the name
        {{"/T1:05.2024", "/T:2"}, "T", "1:05.2024"},  // the first match decides
        {{"/T:2", "/T1:05.2024"}, "T", "2"},
        {{"/T:2", "/T1:05.2024"}, "T1", "05.2024"},
        {{"/t2:31.03.2024"}, "T2", "31.03.2024"},
        {{}, "PATH", std::nullopt},
        {{""}, "PATH", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindSwitchValue(c.args, c.name), c.value) << c.name << " in " << (c.args.empty() ? "" : c.args[0]);
    }
}

struct ImportCase {
    Args args;
    std::optional<std::string> file;
};

TEST(RunSwitches, FindImportFileSwitch) {
    const ImportCase cases[] = {
        {{"-L", "pat.xml"}, "pat.xml"},
        {{"/l", "pat.xml"}, "pat.xml"},
        {{"-L"}, ""},
        // Whatever follows "-L" is the file, also a text that looks like a switch.
        {{"-L", "-x"}, "-x"},
        {{"-L", "/x"}, "/x"},
        {{"-L", "/data/missing.xml"}, "/data/missing.xml"},
        {{"-Lpat.xml"}, std::nullopt},
        {{"-L:pat.xml"}, std::nullopt},
        {{"/log_console", "-L", "a.xml"}, "a.xml"},
        {{"pat.xml", "-L"}, ""},
        {{"pat.xml"}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FindImportFileSwitch(c.args), c.file);
}

// The file after "-L" is never a switch, whatever folder it lies in: "/check/x.xml"
// would otherwise turn an import into a check, "/tmp/x.xml" set the period type.
TEST(RunSwitches, TheImportFileIsNoSwitch) {
    const SwitchCase cases[] = {
        {{"-L", "/check/work/x.xml"}, "CHECK", std::nullopt},
        {{"-L", "/tmp/x.xml", "-T:3"}, "T", "3"},
        {{"-L", "/tmp/x.xml"}, "T", std::nullopt},
        {{"-L", "/preview/x.xml", "/CHECK"}, "PREVIEW", std::nullopt},
        {{"-L", "/check/x.xml", "/CHECK"}, "CHECK", ""},
        {{"/CHECK", "-L", "/resend/x.xml"}, "RESEND", std::nullopt},
        {{"/L"}, "L", ""},                         // "-L" itself is still found
        {{"/tmp/x.xml", "-L"}, "T", "mp/x.xml"},  // before "-L" it is a switch
    };
    for (const auto& c : cases) EXPECT_EQ(FindSwitchValue(c.args, c.name), c.value) << c.name << " in " << c.args[0];
}

}  // namespace
}  // namespace lgx
