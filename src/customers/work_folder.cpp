/*
 * Keeps one temporary folder, its path joined directly to file names, which relies on NormalDir
 * ending it with a separator. Construction clears it because CopyAllTo takes whatever it finds
 * there, leftovers of an earlier run included.
 */
#include "customers/work_folder.h"

#include <vector>

#include "infra/errors.h"
#include "infra/utils.h"
#include "platform/files.h"

namespace lgx {

TWorkFolder::TWorkFolder(std::string dir) : dir_(NormalDir(dir)) {
    if (!OsForceDirectories(dir_)) throw ELgxError("Невозможно создать временный каталог");
    Clear();
}

std::string TWorkFolder::FreshFile(const std::string& name) const {
    const std::string path = dir_ + name;
    if (FileExists(path)) DeleteFileExcept(path);
    return path;
}

void TWorkFolder::CopyAllTo(const std::string& outDir) const {
    std::vector<std::string> names;
    CreateFileList(dir_, "*", names);
    for (const std::string& name : names) CopyFileExcept(dir_ + name, NormalDir(outDir) + name);
}

void TWorkFolder::Clear() const { ClearDir(dir_, false); }

}  // namespace lgx
