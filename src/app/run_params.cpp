#include "app/run_params.h"

#include <limits>
#include <optional>

#include "app/run_switches.h"
#include "infra/errors.h"
#include "infra/format.h"
#include "infra/ini_file.h"
#include "infra/setting_int.h"
#include "infra/settings_keys.h"
#include "infra/text_utils.h"
#include "infra/utils.h"
#include "platform/current_dir.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace lgx {
namespace {

// An interval type: 1 for a text that is no integer; an integer that does not
// fit the 16-bit field stops the run naming the setting.
int16_t TypeIdOf(const std::string& text, std::string_view what) {
    return TrySettingIntOf<int16_t>(text, what).value_or(int16_t{1});
}

// Seconds of an FTP setting: the default when the key is missing or no
// integer; an integer outside [min, max] stops the run naming the key.
int SecondsOf(const IniFile& ini, const TSettingKey& key, int min, int max, int def) {
    const std::string text = ini.ReadString(key.Section, key.Key);
    return static_cast<int>(TrySettingInt(text, min, max, "параметра " + std::string(key.Key)).value_or(def));
}

std::string Read(const IniFile& ini, const TSettingKey& key) { return ini.ReadString(key.Section, key.Key); }

const char* YesNo(bool b) { return b ? "Да" : "Нет"; }

}  // namespace

std::string ProgramIniName() { return ChangeFileExt(ExeFileName(), ".ini"); }

void ReadIni(TExpParams& P, const std::string& IniName, const std::vector<std::string>& Args) {
    if (!FileExists(IniName)) throw ELgxError("не найден файл " + IniName);
    IniFile ini = IniFile::Load(IniName);
    P.UserName = Read(ini, ini::UserName);
    P.Password = Read(ini, ini::Password);
    P.OutPath = Read(ini, ini::OutDir);
    P.OutFName = Read(ini, ini::OutFName);
    P.PatternName = Read(ini, ini::Pattern);
    P.TypeId = TypeIdOf(Read(ini, ini::TypeId), "параметра " + std::string(ini::TypeId.Key));
    P.TypeV1 = Read(ini, ini::TypeV1);
    P.TypeV2 = Read(ini, ini::TypeV2);
    P.FTP.FtpRetryDelaySec = SecondsOf(ini, ini::FtpRetryDelay, 0, 3600, P.FTP.FtpRetryDelaySec);
    P.FTP.FtpTimeoutSec = SecondsOf(ini, ini::FtpTimeout, 1, 3600, P.FTP.FtpTimeoutSec);
    P.SDeps.clear();
    // Each line names a department as its key; a line without "=" is the code alone.
    for (const std::string& line : ini.ReadSectionValues(ini::Deps.Section)) {
        std::string dep = Trim(line.substr(0, line.find('=')));
        if (!dep.empty()) P.SDeps = AddComma(P.SDeps, ",") + dep;
    }

    // The command line wins key by key, only with a non-empty value.
    auto apply = [&](std::string_view name, auto&& set) {
        auto v = FindSwitchValue(Args, std::string(name));
        if (v && !v->empty()) set(*v);
    };
    apply(sw::Path, [&](const std::string& v) { P.OutPath = NormalDir(v); });
    apply(sw::FName, [&](const std::string& v) { P.OutFName = v; });
    apply(sw::Pattern, [&](const std::string& v) { P.PatternName = v; });
    apply(sw::Deps, [&](const std::string& v) { P.SDeps = v; });
    apply(sw::PeriodType,
          [&](const std::string& v) { P.TypeId = TypeIdOf(v, "параметра /" + std::string(sw::PeriodType)); });
    apply(sw::PeriodFrom, [&](const std::string& v) { P.TypeV1 = v; });
    apply(sw::PeriodTo, [&](const std::string& v) { P.TypeV2 = v; });

    // The name is joined to the output folder: a folder part would write elsewhere ("../../x.txt").
    CheckBareFileName(P.OutFName, "OUTFNAME, /FNAME");

    if (P.OutPath.empty()) P.OutPath = NormalDir(CurrentDir());
    try {
        ForceDirEx(P.OutPath);
    } catch (const std::exception&) {
        // An output folder that cannot be created shows when the file is written.
    }
    P.IgnoreBad = false;
}

std::string PatternNameOf(const std::string& IniName, const std::vector<std::string>& Args) {
    if (auto v = FindSwitchValue(Args, std::string(sw::Pattern)); v && !v->empty()) return *v;
    try {
        return Read(IniFile::Load(IniName), ini::Pattern);
    } catch (const std::exception&) {
        // An unreadable file gives an empty name here, where ReadIni would raise.
        return {};
    }
}

std::vector<std::string> StartParamsLines(const TExpParams& P, const std::string& DbPath) {
    std::vector<std::string> l;
    l.push_back("Выгрузка данных ...");
    l.push_back("Параметры выгрузки :");
    l.push_back("  формат выгрузки   : " + P.PatternName);
    // This is the exact value ReadUploadTarget leaves, so the banner shows the server only when
    // that function has run before it.
    if (P.Target == "FTP")
        l.push_back("  выгрузка пакетов на FTP сервер " + P.FTP.FtpUser + "@" + P.FTP.FtpHost + " каталог " +
                    P.FTP.FtpDir + " ...");
    else
        l.push_back("  каталог выгрузки  : " + P.OutPath);
    l.push_back("  файл выгрузки  : " + (P.OutFName.empty() ? std::string(" из схемы") : P.OutFName));
    l.push_back("  путь к БД         : " + DbPath);
    l.push_back("  пользователь      : " + P.UserName);
    l.push_back("  отделы            : " + P.SDeps);
    // The field is stored negated: NotControlDicLink set to false prints "Да".
    l.push_back(std::string("  проверять привязки справочников : ") + YesNo(!P.NotControlDicLink));
    l.push_back(std::string("  отдельный файл на отдел : ") + YesNo(P.SingleDepFile));
    l.push_back(std::string("  игнорировать недостоверные ТО : ") + YesNo(P.IgnoreBad));
    l.push_back(std::string("  контроль границ периода выгрузки : ") + YesNo(P.isControlBorder));
    if (P.DoReCalc) l.push_back("  пересчитать ТО ");
    if (P.DoCalc) l.push_back("  дорасчитать ТО с интервалом : " + std::to_string(P.Interval));
    l.push_back("  интервал выгрузки : ");
    switch (P.TypeId) {
        case 1: l.push_back("    за " + P.TypeV1 + " дня(ей)"); break;
        case 2: {
            // The month is parsed as in TestInputParams, so "02.2024" is shown by month name and
            // year. A text that is not a date is printed as it stands.
            auto d = TryStrToDate("01." + P.TypeV1);
            l.push_back("    за " + (d ? FormatDateTime("mmmm yyyy", *d) : P.TypeV1));
            break;
        }
        case 3: l.push_back("    c " + P.TypeV1 + " по " + P.TypeV2); break;
        default: break;
    }
    l.push_back("  данные будут выгружены с " + DateToStr(P.B_Date) + " по " + DateToStr(P.E_Date));
    l.push_back("");
    l.push_back("Выгрузка данных :");
    return l;
}

}  // namespace lgx
