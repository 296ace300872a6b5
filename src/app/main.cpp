// Program entry: records the arguments, applies the fixed Russian number and
// date settings, reads the installation suffix and log root, then runs the
// entry sequence, whose result is the exit code (0 unless the exit codes are
// turned on).
#include "app/entry.h"
#include "infra/format.h"
#include "infra/logger.h"
#include "platform/process.h"
#include "platform/version_stamp.h"

int main(int argc, char** argv) {
    try {
        lgx::SetProcessArgs(argc, argv);
        // Keeps the version stamp in the executable.
        volatile const char* stamp = lgx::ProgramVersionStamp();
        (void)stamp;
        lgx::RussianRegionSettings(lgx::FormatSettings());
        // "--version" reads no settings file at all.
        if (!lgx::VersionRequested()) lgx::ReadHostLogSettings();
        return lgx::RunEntry();
    } catch (...) {
        return 0;
    }
}
