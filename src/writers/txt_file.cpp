// Writing the TXT writer's lines: UTF-8 with a byte-order mark or
// Windows-1251 (through the run's encoder, which names a changed text by its
// line), CR LF after every line, through a temporary file that replaces the
// target only when everything was written.
#include "infra/errors.h"
#include "platform/files.h"
#include "platform/staged_file_set.h"
#include "writers/txt_writer.h"

namespace lgx {

namespace {
constexpr size_t kFlushBytes = size_t{1} << 20;
}

void TBuhTxtWriter::SaveFile(std::string_view encoding) {
    const bool utf8 = encoding == "UTF-8";
    const TTextEncoder text = Encoder().WithPage(utf8 ? CodePage::Utf8 : CodePage::Ansi1251);
    if (DryRun()) {
        SaveDry(text);
        return;
    }
    const std::string& path = FileName();
    auto fail = [&]() {
        throw ELgxError("Ошибка записи файла " + path + " : " + OsErrorText(LastOsErrorCode()));
    };
    TReplacingFile file;
    if (!file.Open(path)) fail();

    std::string buf;
    buf.reserve(kFlushBytes + 4096);
    if (utf8) buf.append("\xEF\xBB\xBF");
    bool ok = true;
    int64_t number = 0;
    lines_.ForEach([&](std::string_view line) {
        if (!ok) return;
        text.Append(buf, line, {{}, ++number});
        buf.append("\r\n");
        if (buf.size() >= kFlushBytes) {
            ok = file.Write(buf.data(), buf.size());
            buf.clear();
        }
    });
    if (!ok || !file.Write(buf.data(), buf.size()) || !CommitOrStage(file, Staging())) fail();
}

void TBuhTxtWriter::SaveDry(const TTextEncoder& text) {
    const TWriterDryRun& dry = *DryRun();
    int64_t number = 0;
    lines_.ForEach([&](std::string_view line) {
        // Encoded as the file would be, so the encoder's record names what it changes.
        const std::string bytes = text.Encode(line, {{}, ++number});
        // The line as the file holds it, shown in UTF-8.
        if (static_cast<size_t>(number) <= dry.PreviewRecords && dry.Preview) dry.Preview(text.Decode(bytes));
    });
}

}  // namespace lgx
