#include "customers/work_folder.h"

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

void TWorkFolder::Clear() const { ClearDir(dir_, false); }

}  // namespace lgx
