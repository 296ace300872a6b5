// The run's parameters from its INI file and command line: the switch grammar
// ("-NAME:value", "/NAMEvalue", "-L file"), the program INI's keys with the
// command line winning key by key, and the checks of the id lists that reach
// SQL text. Input: the INI text, then the arguments, separated by zero bytes.
// Property: a list that passes a check holds nothing but digits, signs,
// commas and blanks.
#include <cstdint>
#include <string>
#include <vector>

#include "app/run_params.h"
#include "app/run_settings.h"
#include "app/run_switches.h"
#include "fuzz_support.h"
#include "infra/errors.h"
#include "infra/export_params.h"
#include "infra/utils.h"
#include "selection/int_list.h"

namespace {

using namespace lgx;

constexpr const char* kSwitchNames[] = {"PATH", "FNAME", "PATTERN", "DEPS", "T", "T1", "T2", "L", "AUTO", "U"};

bool OnlyListCharacters(std::string_view s) {
    for (unsigned char c : s)
        if (!((c >= '0' && c <= '9') || c == ',' || c == '-' || c == '+' || c <= ' ')) return false;
    return true;
}

void CheckList(std::string_view list) {
    try {
        ParseDepList(list);
        if (!OnlyListCharacters(list)) fuzz::Fail("a department list with other characters passed");
    } catch (const ELgxError&) {
    }
    for (bool emptyWords : {false, true}) {
        try {
            CheckIdList(list, "списка", emptyWords);
            if (!OnlyListCharacters(list)) fuzz::Fail("an id list with other characters passed");
        } catch (const ELgxError&) {
        }
        const TIntListRules rules{.leadingMinus = emptyWords, .emptyWords = emptyWords};
        if (IsIntList(list, rules) && !OnlyListCharacters(list)) fuzz::Fail("an integer list with other characters passed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string_view> parts = fuzz::SplitParts(fuzz::AsText(data, size));
    if (parts.size() > 64) return 0;

    // The output folder always comes from the first argument, so that reading
    // the parameters creates nothing outside the scratch folder.
    const std::string outDir = (fuzz::ScratchDir() / "out").string() + "/";
    std::vector<std::string> args{"-PATH:" + outDir};
    for (size_t i = 1; i < parts.size(); ++i) args.emplace_back(parts[i]);

    for (const char* name : kSwitchNames) {
        if (auto v = FindSwitchValue(args, name)) NormalDir(*v);
        FindCmdLineSwitchN(name, args);
    }
    FindImportFileSwitch(args);

    const std::string iniFile = (fuzz::ScratchDir() / "Ledgrix.ini").string();
    fuzz::WriteBytes(iniFile, parts[0]);
    TExpParams p;
    try {
        ReadIni(p, iniFile, args);
        if (p.OutPath != outDir) fuzz::Fail("the output folder is not the command line's");
        if (p.OutFName.find_first_of("/\\") != std::string::npos) fuzz::Fail("an output file name with a folder passed");
        StartParamsLines(p, "/data/база.fdb");
    } catch (const ELgxError&) {
    }
    CheckList(p.SDeps);
    for (size_t i = 1; i < args.size(); ++i) CheckList(args[i]);
    return 0;
}
