/*
 * Writes one named stream inside an OLE2 container through libgsf, into a temporary file that
 * takes the target's place at the end. The constructor opens the temporary and stacks three
 * objects on it: sink, container, stream. Record bytes reach the stream through the ByteSink that
 * Stream returns. Commit then closes the layers from the inside out, and an object destroyed
 * without it discards them.
 */
#include "writers/xls/ole2_stream_file.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <mutex>

#include "platform/files.h"
#include "platform/replacing_file.h"
#include "writers/xls/xls_error.h"

namespace lgx::xls {

namespace {

std::string ErrorText(const GError* err, const char* fallback) {
    // GLib errors may be null or carry no message; the fallback keeps the exception text complete.
    return err && err->message ? err->message : fallback;
}

}  // namespace

struct Ole2StreamFile::Impl : ByteSink {
    std::string path;
    TReplacingFile file;            // the temporary beside the target, renamed into place by Commit
    GsfOutput* sink = nullptr;      // libgsf's view of the temporary
    GsfOutfile* container = nullptr;
    GsfOutput* stream = nullptr;
    bool failed = false;
    std::string failure;

    void Write(const uint8_t* data, size_t size) override {
        // An empty write succeeds without reaching libgsf, so data may be null when size is 0.
        if (size == 0) return;
        if (!gsf_output_write(stream, size, data)) Fail(gsf_output_error(stream));
    }

    [[noreturn]] void Fail(const GError* err) {
        throw ESheetError("Ошибка записи файла " + path + ": " + ErrorText(err, "запись не удалась"));
    }

    // Drops the temporary file; nothing appears under the file name.
    void Discard() {
        if (sink && !gsf_output_is_closed(sink)) gsf_output_set_error(sink, 0, "discarded");
        // Released from the innermost object outwards, as each writes into the next. Every pointer
        // is nulled after its unref, so a repeated call, or one after a partly finished Commit,
        // skips what is already gone.
        if (stream) {
            if (!gsf_output_is_closed(stream)) gsf_output_close(stream);
            g_object_unref(stream);
            stream = nullptr;
        }
        if (container) {
            if (!gsf_output_is_closed(GSF_OUTPUT(container))) gsf_output_close(GSF_OUTPUT(container));
            g_object_unref(container);
            container = nullptr;
        }
        if (sink) {
            if (!gsf_output_is_closed(sink)) gsf_output_close(sink);
            g_object_unref(sink);
            sink = nullptr;
        }
        file.Discard();
    }
};

Ole2StreamFile::Ole2StreamFile(const std::string& path, const char* streamName) : impl_(std::make_unique<Impl>()) {
    static std::once_flag init;
    std::call_once(init, [] { gsf_init(); });
    impl_->path = path;
    // Our own temporary rather than libgsf's: it carries the target's name, so
    // the next run of the same export removes it when a killed run left it.
    std::FILE* stream = impl_->file.Open(path) ? impl_->file.Stream() : nullptr;
    if (!stream) {
        // Taken before Discard, whose own system calls could overwrite the error code.
        const std::string text = OsErrorText(LastOsErrorCode());
        // A throwing constructor never runs the destructor, so each failure path here must discard
        // explicitly.
        impl_->Discard();
        throw ESheetError("Ошибка создания файла " + path + ": " + text);
    }
    // TRUE keeps the FILE open when the sink closes: it belongs to the TReplacingFile, which still
    // has to finish it.
    impl_->sink = gsf_output_stdio_new_FILE(path.c_str(), stream, TRUE);
    if (!impl_->sink) {
        impl_->Discard();
        throw ESheetError("Ошибка создания файла " + path + ": не удалось создать файл");
    }
    impl_->container = gsf_outfile_msole_new(impl_->sink);
    impl_->stream = gsf_outfile_new_child(impl_->container, streamName, FALSE);
    if (!impl_->container || !impl_->stream) {
        impl_->Discard();
        throw ESheetError("Ошибка создания файла " + path + ": не удалось создать поток " + streamName);
    }
}

Ole2StreamFile::~Ole2StreamFile() { impl_->Discard(); }

ByteSink& Ole2StreamFile::Stream() { return *impl_; }

void Ole2StreamFile::Commit(TStagedFileSet* staging) {
    Impl& d = *impl_;
    const bool streamOk = gsf_output_close(d.stream);
    g_object_unref(d.stream);
    d.stream = nullptr;
    // Container and sink are still set when this throws, so the destructor releases them.
    if (!streamOk) d.Fail(gsf_output_error(GSF_OUTPUT(d.container)));
    // Closing the container writes its directory and flushes the stream; the
    // temporary then replaces the target.
    const bool containerOk = gsf_output_close(GSF_OUTPUT(d.container));
    g_object_unref(d.container);
    d.container = nullptr;
    bool fileOk = containerOk;
    // The close stands left of && so that it runs even when the container has already failed.
    if (!gsf_output_is_closed(d.sink)) fileOk = gsf_output_close(d.sink) && fileOk;
    const GError* err = gsf_output_error(d.sink);
    fileOk = fileOk && !err;
    // Copied now because err belongs to the sink, which the next line may free.
    const std::string text = ErrorText(err, "запись не удалась");
    g_object_unref(d.sink);
    d.sink = nullptr;
    if (!fileOk) {
        d.file.Discard();
        throw ESheetError("Ошибка записи файла " + d.path + ": " + text);
    }
    if (!CommitOrStage(d.file, staging)) throw ESheetError("Ошибка записи файла " + d.path + ": " + OsErrorText(LastOsErrorCode()));
}

}  // namespace lgx::xls
