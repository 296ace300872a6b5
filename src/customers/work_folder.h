// The working folder of the exporters that write several files: made (with
// its parents) and emptied when taken; its files go to the output folder as
// one set (TCustomerModule::CopySetToOutput) when all are written.
#pragma once

#include <string>

namespace lgx {

class TWorkFolder {
public:
    // Creates and empties the folder; "Невозможно создать временный каталог"
    // when it cannot be made.
    explicit TWorkFolder(std::string dir);

    const std::string& Dir() const { return dir_; }
    // The path of a file name in the folder; an existing file is deleted.
    std::string FreshFile(const std::string& name) const;
    void Clear() const;

private:
    std::string dir_;
};

}  // namespace lgx
