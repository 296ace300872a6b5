// The self-update: a newer build of this executable in UPD_EXE replaces the
// running one, but only when its detached signature verifies against the
// installation's trusted key.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/export_pattern.h"
#include "app/self_update.h"
#include "app/update_signature.h"
#include "infra/db/blob_stream.h"
#include "infra/db/close_on_exit.h"
#include "infra/errors.h"
#include "infra/logger.h"
#include "infra/text_utils.h"
#include "infra/utils.h"
#include "platform/files.h"
#include "platform/fs_path.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace lgx {

namespace {

std::string ReadWholeFile(const std::string& path) {
    std::ifstream f(FsPath(path), std::ios::binary);
    if (!f) throw ELgxError("Не удалось прочитать файл " + path);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Streams the blob of the field into a new file.
void WriteBlobToFile(const TField& field, const std::string& path) {
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    if (!out) throw ELgxError("Не удалось создать файл " + path);
    field.CreateBlobStream()->CopyTo(out);
    out.close();
    if (!out) throw ELgxError("Ошибка записи файла " + path);
}

// The new build gets the permissions of the one it replaces (the execute
// bits above all).
void CopyPermissions(const std::string& from, const std::string& to) {
    std::error_code ec;
    auto perms = std::filesystem::status(FsPath(from), ec).permissions();
    if (ec) perms = std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                    std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                    std::filesystem::perms::others_exec;
    std::filesystem::permissions(FsPath(to), perms, std::filesystem::perm_options::replace, ec);
}

void DeleteQuietly(const std::string& path) {
    if (FileExists(path)) OsDeleteFile(path);
}

}  // namespace

void SwapInNewBuild(const std::string& P, const std::string& New, const std::string& Old) {
    MoveFileExcept(P, Old);
    try {
        MoveFileExcept(New, P);
    } catch (...) {
        // The installation must never be left without its executable.
        OsMoveFile(Old, P);
        DeleteQuietly(New);
        throw;
    }
}

bool TdmExportPattern::TryUpdateExe() {
    const std::string P = ExeFileName();
    const std::string Current = FileExists(P) ? GetFileVersion(P) : std::string();
    const std::string Name = ExtractFileName(P);

    TCloseOnExit closer(dm_.Connect);  // on every way out of the update check
    dm_.OpenDB(dm_.AdminUser(), dm_.AdminPassword(), "");

    qrExe.OpenWP({Value(AnsiUpperCase(Name))});
    if (qrExe.IsEmpty() || qrExe.FBN("EXE_FILE").IsNull()) return false;
    const std::string Version = qrExe.FBN("EXE_VERSION").AsString();
    if (FileVersion2Int(Current) >= FileVersion2Int(Version)) return false;

    TLogger::LogStrTime("Обнаружена новая версия программы " + Name + " " + Version);
    const std::string refused = "Обновление программы " + Name + " " + Version + " не установлено: ";

    // The signature row and the trusted key come first: nothing is written for
    // a build that cannot be checked.
    const std::string settings = dm_.SettingsFile();
    const auto key = ParseUpdatePublicKey(UpdatePublicKeyText(settings));
    if (!key) {
        TLogger::LogStrTime(refused + "неверный открытый ключ проверки подписи (файл " + settings +
                            ", секция [Update], параметр PublicKey)");
        return false;
    }
    std::string signature;
    {
        TIBCQueryEx qrSig(&dm_.Connect, "qrExeSig");
        qrSig.SetSQL(qrExe.SQL());
        qrSig.OpenWP({Value(AnsiUpperCase(Name + std::string(kSignatureSuffix)))});
        if (!qrSig.IsEmpty() && !qrSig.FBN("EXE_FILE").IsNull())
            signature = qrSig.FBN("EXE_FILE").CreateBlobStream()->ReadAll();
    }
    if (signature.empty()) {
        TLogger::LogStrTime(refused + "в UPD_EXE нет подписи " + Name + std::string(kSignatureSuffix));
        return false;
    }

    const std::string New = ChangeFileExt(P, ".new");
    const std::string Old = ChangeFileExt(P, ".old");
    try {
        if (FileExists(New)) DeleteFileExcept(New);
        WriteBlobToFile(qrExe.FBN("EXE_FILE"), New);
        if (!VerifyUpdateSignature(ReadWholeFile(New), signature, *key)) {
            DeleteQuietly(New);
            TLogger::LogStrTime(refused + "подпись не прошла проверку");
            return false;
        }
        CopyPermissions(P, New);
        SwapInNewBuild(P, New, Old);
        TLogger::LogStrTime("Программа обновлена и будет перезапущена");
    } catch (const std::exception& e) {
        DeleteQuietly(New);
        throw ELgxError("Ошибка обновления программы " + Name + ": " + e.what());
    }
    FUpdatedExe = P;
    return true;
}

}  // namespace lgx
