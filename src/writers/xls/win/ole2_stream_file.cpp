// The compound document through Windows' own structured storage (ole32).
#include "writers/xls/ole2_stream_file.h"

#include <windows.h>
#include <objbase.h>

#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/stale_temporaries.h"
#include "platform/win/temp_name.h"
#include "platform/win/wide_text.h"
#include "writers/xls/xls_error.h"

namespace lgx::xls {

namespace {

std::string HresultText(HRESULT hr) { return win::SystemErrorText(static_cast<unsigned long>(hr)); }

// COM for this thread; structured storage asks for it on some systems.
void InitCom() {
    thread_local bool done = false;
    if (!done) {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // an earlier other mode is fine too
        done = true;
    }
}

}  // namespace

struct Ole2StreamFile::Impl : ByteSink {
    std::string path;
    std::string tempPath;  // the container is built here and renamed over path
    IStorage* storage = nullptr;
    IStream* stream = nullptr;

    void Write(const uint8_t* data, size_t size) override {
        while (size > 0) {
            const ULONG chunk = size > 0x10000000u ? 0x10000000u : static_cast<ULONG>(size);
            ULONG written = 0;
            const HRESULT hr = stream->Write(data, chunk, &written);
            if (FAILED(hr) || written == 0)
                throw ESheetError("Ошибка записи файла " + path + ": " + HresultText(FAILED(hr) ? hr : STG_E_MEDIUMFULL));
            data += written;
            size -= written;
        }
    }

    void Release() {
        if (stream) stream->Release();
        if (storage) storage->Release();
        stream = nullptr;
        storage = nullptr;
    }

    // Drops the temporary file; nothing appears under the file name.
    void Discard() {
        Release();
        if (!tempPath.empty()) DeleteFileW(win::Widen(tempPath).c_str());
        tempPath.clear();
    }
};

Ole2StreamFile::Ole2StreamFile(const std::string& path, const char* streamName) : impl_(std::make_unique<Impl>()) {
    InitCom();
    Impl& d = *impl_;
    d.path = path;
    // A temporary named after the target, so the next run of the same export
    // removes it when a killed run left it; the storage holds it unshared.
    RemoveStaleTemporaries(path);
    d.tempPath = win::FillTempTemplate(TempNameTemplate(path));
    HRESULT hr = StgCreateStorageEx(win::Widen(d.tempPath).c_str(),
                                    STGM_FAILIFTHERE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DIRECT,
                                    STGFMT_STORAGE, 0, nullptr, nullptr, IID_IStorage,
                                    reinterpret_cast<void**>(&d.storage));
    if (FAILED(hr)) {
        d.tempPath.clear();  // nothing was created
        throw ESheetError("Ошибка создания файла " + path + ": " + HresultText(hr));
    }
    hr = d.storage->CreateStream(win::Widen(streamName).c_str(), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0,
                                 0, &d.stream);
    if (FAILED(hr)) {
        d.Discard();
        throw ESheetError("Ошибка создания файла " + path + ": не удалось создать поток " + streamName);
    }
}

Ole2StreamFile::~Ole2StreamFile() { impl_->Discard(); }

ByteSink& Ole2StreamFile::Stream() { return *impl_; }

void Ole2StreamFile::Commit(TStagedFileSet* staging) {
    Impl& d = *impl_;
    HRESULT hr = d.stream->Commit(STGC_DEFAULT);
    if (SUCCEEDED(hr)) hr = d.storage->Commit(STGC_DEFAULT);
    d.Release();  // closes the file
    if (FAILED(hr)) throw ESheetError("Ошибка записи файла " + d.path + ": " + HresultText(hr));
    // On the disk before its name changes, as every other output file is.
    if (!OsFlushFile(d.tempPath)) throw ESheetError("Ошибка записи файла " + d.path + ": " + OsErrorText(LastOsErrorCode()));
    if (staging) {
        // Complete and closed: the set renames it with the run's other files.
        staging->Adopt(TReplacingFile::Finished(std::exchange(d.tempPath, std::string()), d.path));
        return;
    }
    if (!MoveFileExW(win::Widen(d.tempPath).c_str(), win::Widen(d.path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw ESheetError("Ошибка записи файла " + d.path + ": " + win::SystemErrorText(GetLastError()));
    d.tempPath.clear();
}

}  // namespace lgx::xls
