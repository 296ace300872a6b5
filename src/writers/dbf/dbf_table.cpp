/*
 * Writes a DBF table record by record. Settings and fields are given while the table is closed;
 * Create lays them out and writes a header with a zero count, Append blanks the single record
 * buffer, the setters encode values into it, and Post sends it to the file or to the write buffer.
 * count_ counts posted records and written_ those already in the file, so file positions and the
 * header's count come from written_. Close or Commit ends the work, but in replace mode only
 * Commit puts the new table in place, and Close discards it.
 */
#include "writers/dbf/dbf_table.h"

#include <cstring>
#include <utility>

#include "infra/clock.h"
#include "infra/format.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "writers/dbf/dbf_field_codec.h"
#include "writers/dbf/dbf_name_key.h"

namespace lgx {

namespace {

TDbfDate LocalToday() {
    int y, m, d, h, mi, s, ms;
    DecodeDateTime(Today(), y, m, d, h, mi, s, ms);
    return {y, m, d};
}

}  // namespace

// A failed final write is swallowed here, so a caller that has to know about it calls Close or
// Commit itself.
TDbfTable::~TDbfTable() {
    try {
        Close();
    } catch (...) {  // a destructor must not throw; Close reports when called directly
    }
}

// Create derives the columns, header and buffers from the settings once; a setting changed later
// would no longer match what is in the file.
void TDbfTable::CheckDefining() const {
    if (Active()) throw EDbfError("Таблица " + path_ + " уже открыта: её структуру менять нельзя");
}

void TDbfTable::SetFileName(std::string path) {
    CheckDefining();
    path_ = std::move(path);
}

void TDbfTable::SetVersion(TDbfVersion version) {
    CheckDefining();
    version_ = version;
}

void TDbfTable::SetOem(bool oem) {
    CheckDefining();
    encoder_ = encoder_.WithPage(oem ? CodePage::Oem866 : CodePage::Ansi1251);
}

void TDbfTable::SetEncoder(const TTextEncoder& encoder, bool oem) {
    CheckDefining();
    encoder_ = encoder.WithPage(oem ? CodePage::Oem866 : CodePage::Ansi1251);
}

void TDbfTable::AddField(std::string name, char type, int length, int decimals) {
    AddField(TDbfFieldDef{std::move(name), type, length, decimals});
}

// The definition is only stored; its errors appear in Create. The list outlives Close, so another
// Create uses the same fields unless ClearFields is called.
void TDbfTable::AddField(const TDbfFieldDef& def) {
    CheckDefining();
    defs_.push_back(def);
}

void TDbfTable::ClearFields() {
    CheckDefining();
    defs_.clear();
}

void TDbfTable::SetCreationDate(int year, int month, int day) {
    CheckDefining();
    created_ = TDbfDate{year, month, day};
}

// With 0 every Post writes its record at once; otherwise records gather until they reach this many
// bytes.
void TDbfTable::SetWriteBuffer(size_t bytes) {
    CheckDefining();
    bufferLimit_ = bytes;
}

void TDbfTable::SetReplaceOnCommit(bool on) {
    CheckDefining();
    replace_ = on;
}

void TDbfTable::SetDryRun(bool on) {
    CheckDefining();
    dry_ = on;
}

void TDbfTable::Create() {
    CheckDefining();
    if (path_.empty()) throw EDbfError("Не задано имя файла таблицы");
    // Layout and header are finished before any file is opened, so a bad definition cannot cost an
    // existing file its contents.
    std::vector<TDbfColumn> cols = LayoutDbfFields(defs_, version_, encoder_);
    TDbfDate date = created_ ? *created_ : LocalToday();
    std::string header = BuildDbfHeader(version_, date, 0, cols);

    // A dry table opens no file.
    if (dry_)
        dryOpen_ = true;
    else
        OpenFile(header);

    // The table is open from here on: a failure closes it again.
    try {
        cols_ = std::move(cols);
        byName_.clear();
        for (size_t i = 0; i < cols_.size(); ++i) {
            // The name as defined and, when cut, as stored: both find the field.
            byName_.emplace(DbfNameKey(cols_[i].def.name), static_cast<int>(i));
            // emplace keeps an entry that is already there, so for a name that was not cut this
            // adds nothing.
            byName_.emplace(DbfNameKey(encoder_.Decode(cols_[i].storedName)),
                            static_cast<int>(i));
        }
        headerLength_ = static_cast<uint16_t>(header.size());
        recordLength_ = DbfRecordLength(cols_);
        count_ = written_ = 0;
        record_.assign(recordLength_, ' ');
        buffer_.clear();
        // The buffer is flushed once it reaches the limit, so it can pass it by less than one
        // record. With a limit of 1000 and records of 300 bytes the flush comes at 1200, within
        // the reserved 1300.
        if (bufferLimit_ > 0) buffer_.reserve(bufferLimit_ + recordLength_);
        editing_ = false;
    } catch (...) {
        // Without this the table would stay active with its columns half set up.
        Release();
        throw;
    }
    // The count then changes by a store into the mapped header, so a post
    // costs one write (the record) instead of two.
    if (!dry_) head_ = File().MapHead(kDbfRecordCountOffset + 4);
}

void TDbfTable::OpenFile(const std::string& header) {
    try {
        if (replace_)
            replacing_.Create(path_);  // put in place only at Commit, and over a read-only file never
        else
            file_ = ExclusiveFile::CreateAlways(path_);
    } catch (const ExclusiveFileError& e) {
        switch (e.kind()) {
            case ExclusiveFileError::Kind::NotFound:
                throw EDbfError("Не удалось создать файл " + path_ + " : папка не найдена (" + e.what() + ")");
            case ExclusiveFileError::Kind::InUse:
                throw EDbfError("Не удалось создать файл " + path_ + " : файл занят другим процессом");
            case ExclusiveFileError::Kind::ReadOnly:
                throw EDbfError("Не удалось создать файл " + path_ + " : файл только для чтения");
            default: throw EDbfError("Не удалось создать файл " + path_ + " : " + e.what());
        }
    }
    try {
        File().WriteAt(0, header.data(), header.size());
    } catch (const ExclusiveFileError& e) {
        Release();
        throw EDbfError("Ошибка записи в файл " + path_ + " : " + e.what());
    }
}

// Returns -1 for an unknown name, where FieldIndex throws; both ignore letter case through
// DbfNameKey.
int TDbfTable::FindField(std::string_view name) const {
    auto it = byName_.find(DbfNameKey(name));
    return it == byName_.end() ? -1 : it->second;
}

int TDbfTable::FieldIndex(std::string_view name) const {
    int i = FindField(name);
    if (i < 0) throw EDbfError("В таблице " + path_ + " нет поля " + std::string(name));
    return i;
}

const TDbfColumn& TDbfTable::Column(int index) const {
    if (index < 0 || index >= FieldCount()) throw EDbfError("Нет поля с номером " + std::to_string(index));
    return cols_[static_cast<size_t>(index)];
}

void TDbfTable::CheckEditing() const {
    if (!Active()) throw EDbfError("Таблица " + path_ + " не открыта");
    if (!editing_) throw EDbfError("Таблица " + path_ + " : нет добавленной записи");
}

// A record still being filled is posted first, so Post may be left out between records. The last
// one does need its Post: Close and Commit drop a record that was not posted.
void TDbfTable::Append() {
    if (!Active()) throw EDbfError("Таблица " + path_ + " не открыта");
    if (editing_) Post();
    record_[0] = ' ';
    for (const auto& c : cols_) DbfBlankField(c, record_.data() + c.offset);
    editing_ = true;
}

void TDbfTable::SetText(int index, std::string_view utf8) {
    CheckEditing();
    // The index is checked outside the try, so a wrong index throws but leaves the record open for
    // editing. A value that fails to convert drops the whole record, and further setters throw
    // until the next Append.
    const TDbfColumn& c = Column(index);
    try {
        // count_ covers posted records only, so the record being filled is number count_ + 1.
        DbfSetFieldText(c, encoder_, utf8, record_.data() + c.offset, int64_t{count_} + 1);
    } catch (...) {
        editing_ = false;  // the record is dropped, never posted half-converted
        throw;
    }
}

void TDbfTable::SetValue(int index, const Value& value) {
    CheckEditing();
    const TDbfColumn& c = Column(index);
    try {
        DbfSetFieldValue(c, encoder_, value, record_.data() + c.offset, int64_t{count_} + 1);
    } catch (...) {
        editing_ = false;
        throw;
    }
}

void TDbfTable::SetBlank(int index) {
    CheckEditing();
    const TDbfColumn& c = Column(index);
    DbfBlankField(c, record_.data() + c.offset);
}

// Reads the record buffer without asking for an open record: after Post it still holds the posted
// values, until the next Append blanks them.
Value TDbfTable::GetValue(int index) const {
    const TDbfColumn& c = Column(index);
    return DbfGetFieldValue(c, encoder_, record_.data() + c.offset);
}

bool TDbfTable::IsBlank(int index) const {
    const TDbfColumn& c = Column(index);
    return DbfFieldIsBlank(c, record_.data() + c.offset);
}

std::string TDbfTable::FieldText(int index) const {
    const TDbfColumn& c = Column(index);
    std::string_view raw(record_.data() + c.offset, static_cast<size_t>(c.size));
    switch (c.def.type) {
        case 'I':
        case '@': {
            // These two are stored as binary bytes, so they have to be decoded before they can be
            // shown.
            const Value v = GetValue(index);
            return v.isNull() ? std::string() : ValueToStr(v);
        }
        case 'C': {
            // Only trailing spaces are padding in a C field; leading ones belong to the text and
            // stay.
            const size_t end = raw.find_last_not_of(' ');
            return end == std::string_view::npos ? std::string() : encoder_.Decode(raw.substr(0, end + 1));
        }
        default: {
            // Numbers are padded on the left, so both ends are trimmed: "   12.50" gives "12.50".
            // A date comes out as its stored YYYYMMDD digits.
            const size_t from = raw.find_first_not_of(' ');
            if (from == std::string_view::npos) return {};
            return std::string(raw.substr(from, raw.find_last_not_of(' ') + 1 - from));
        }
    }
}

// A blank field counts as 0. Text is parsed by TryStrToFloat, and text that does not parse throws,
// as does a Boolean field.
double TDbfTable::AsFloat(int index) const {
    const TDbfColumn& c = Column(index);
    Value v = GetValue(index);
    switch (v.kind()) {
        case ValueKind::Null: return 0.0;
        case ValueKind::Integer: return static_cast<double>(v.integer());
        case ValueKind::Decimal: return DecimalToDouble(v.decimal());
        case ValueKind::Float: return v.floating();
        case ValueKind::DateTime: return v.dateTime().days;
        case ValueKind::Text:
            if (auto f = TryStrToFloat(v.text())) return *f;
            break;
        default: break;
    }
    throw EDbfError("Поле " + DbfFieldTitle(c.def) + ": значение \"" + ValueToStr(v) + "\" не является числом");
}

// Never returns normally; Post and Finish rely on that to leave their catch blocks.
void TDbfTable::FailWrite(const std::exception& e) {
    throw EDbfError("Ошибка записи в файл " + path_ + " : " + e.what());
}

// Stores written_, not count_, so the header never counts records that are still in the buffer.
// Without a mapped header the same four bytes, lowest first, go through an ordinary write.
void TDbfTable::WriteCount() {
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(written_ >> (8 * i));
    if (head_)
        std::memcpy(head_ + kDbfRecordCountOffset, bytes, sizeof bytes);  // in the file's own pages
    else
        File().WriteAt(kDbfRecordCountOffset, bytes, sizeof bytes);
}

void TDbfTable::Post() {
    CheckEditing();
    if (count_ == UINT32_MAX) throw EDbfError("Таблица " + path_ + " : слишком много записей");
    // A dry table only counts. Its values have already gone through the setters, so conversion
    // errors show up just as in a real run.
    if (dry_) {
        ++count_;
        editing_ = false;
        return;
    }
    try {
        if (bufferLimit_ == 0) {
            // The record first, then the count that makes it part of the table.
            File().WriteAt(headerLength_ + uint64_t{written_} * recordLength_, record_.data(), record_.size());
            // With a 130-byte header and 19-byte records the third record went to 130 + 2 * 19 =
            // 168. The product is taken in 64 bits, so it does not wrap at 4 GB.
            ++written_;
            WriteCount();
        } else {
            buffer_ += record_;
            if (buffer_.size() >= bufferLimit_) FlushBuffer();
        }
    } catch (const ExclusiveFileError& e) {
        editing_ = false;
        FailWrite(e);
    }
    ++count_;
    editing_ = false;
}

void TDbfTable::FlushBuffer() {
    if (buffer_.empty()) return;
    File().WriteAt(headerLength_ + uint64_t{written_} * recordLength_, buffer_.data(), buffer_.size());
    // The buffer holds whole records only, so the division is exact. The count is written after
    // the data, so it does not cover records that failed to be written.
    written_ += static_cast<uint32_t>(buffer_.size() / recordLength_);
    buffer_.clear();
    WriteCount();
}

// The bytes stay in the record buffer; the next Append blanks them.
void TDbfTable::Cancel() { editing_ = false; }

void TDbfTable::Release() {
    dryOpen_ = false;
    buffer_.clear();
    // The pointer leads into the file's mapping, so it is dropped before the file is closed.
    head_ = nullptr;
    file_.Close();
    replacing_.Discard();  // a table that was not committed never replaces the file
}

// The buffered records and the end marker.
void TDbfTable::Finish() {
    editing_ = false;
    try {
        FlushBuffer();
        if (written_ > 0) {
            // The marker goes right behind the last record and is not counted. An empty table
            // needs none, as its header already ends in 0x1A.
            const char eof = 0x1A;
            File().WriteAt(headerLength_ + uint64_t{written_} * recordLength_, &eof, 1);
        }
        // The new file's data is flushed to disk before Commit lets it take the place of the old
        // one.
        if (replacing_.IsOpen()) replacing_.File().Sync();
    } catch (const ExclusiveFileError& e) {
        Release();
        FailWrite(e);
    }
}

void TDbfTable::Close() {
    // Closing a closed table does nothing, so the destructor can follow an explicit Close or
    // Commit.
    if (!Active()) return;
    if (replacing_.IsOpen() || dryOpen_) {
        // A table that was not committed never replaces the file.
        editing_ = false;
        Release();
        return;
    }
    Finish();
    Release();
}

// Finishes the table and, in replace mode, hands the new file to CommitOrStage together with the
// caller's staging set. For a table written directly to its path this does the same work as Close,
// except that a closed table is an error.
void TDbfTable::Commit(TStagedFileSet* staging) {
    if (!Active()) throw EDbfError("Таблица " + path_ + " не открыта");
    if (dryOpen_) {
        Close();
        return;
    }
    Finish();
    head_ = nullptr;  // unmapped by the commit
    if (replacing_.IsOpen() && !CommitOrStage(replacing_, staging)) {
        // The system's error code is read before Release, whose own file calls could overwrite it.
        const std::string reason = OsErrorText(LastOsErrorCode());
        Release();
        throw EDbfError("Не удалось заменить файл " + path_ + " : " + reason);
    }
    Release();
}

}  // namespace lgx
