// A DBF table written record by record: define the file, version, code page
// and fields; Create writes the header and holds the file exclusively until
// Close; then Append / set fields / Post (or Cancel) per record.
//
//   TDbfTable t;
//   t.SetFileName(dir + "OUT.DBF");
//   t.SetVersion(DbfVersionFromLevel(3));
//   t.SetOem(true);
//   t.AddField("NAME", 'C', 20);
//   t.AddField("SUM", 'N', 12, 2);
//   t.Create();
//   t.Append();
//   t.SetText("SUM", "-1234,5");        // the process settings: decimal comma
//   t.SetValue("NAME", Value("Аптека"));
//   t.Post();
//   t.Close();                          // the final 0x1A
//
// Consistency: a posted record goes to the file at once, followed by the
// record count in the header, so the header always matches the records in the
// file and an error part-way leaves a valid table of the records posted so
// far. Only the 4 bytes of the count are rewritten, not the whole header (the
// creation date does not change on append); the count is a store into the
// mapped first bytes of the file where the system allows it, else a 4-byte
// write, so a post costs one system call. SetWriteBuffer trades this for
// fewer writes: records are then collected and written together, each batch
// followed by its count, so the file is still never inconsistent.
//
// Choices of this component, beyond the byte rules:
// - A number wider than its field (123456.78 in N(6,2)) is an error naming
//   the field and the number; the record is not posted. Nothing is cut.
// - Half-way values round away from zero (dbf_number.h).
// - Close appends the end-of-file 0x1A whenever the table has records (an
//   empty table ends with its 0x0D 0x1A), also when the last record happens
//   to end with a 0x1A byte of text, so every table ends with its marker.
// - Two fields whose stored (cut) names are equal are refused at Create: the
//   table's readers could not tell them apart.
// - Exclusive use: Linux has no mandatory locks; the hold is an flock that
//   every writer of this program takes, Windows denies all sharing.
//
// Replacing an existing file: with SetReplaceOnCommit, Create builds the table
// in a hidden temporary file beside the file name and Commit renames it over
// the file once the table is complete. Close without Commit (and the
// destructor) drops the temporary, so a failed run leaves the previous file as
// it was and nothing beside it.
//
// A dry table (SetDryRun) is laid out and checked at Create and takes its
// records field by field as a file would, but opens no file: Post keeps
// nothing, Close and Commit write nothing. A check formats its records so.
//
// Errors are EDbfError with the Russian message; a failed set discards the
// appended record, so a half-converted record can never be posted. Close never
// throws from the destructor and always releases the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "infra/text_encoder.h"
#include "infra/value.h"
#include "platform/exclusive_file.h"
#include "platform/replacing_file.h"
#include "platform/staged_file_set.h"
#include "writers/dbf/dbf_layout.h"
#include "writers/dbf/dbf_types.h"

namespace lgx {

class TDbfTable {
public:
    TDbfTable() = default;
    ~TDbfTable();
    TDbfTable(const TDbfTable&) = delete;
    TDbfTable& operator=(const TDbfTable&) = delete;

    // --- definition (while closed) ---
    void SetFileName(std::string path);
    void SetVersion(TDbfVersion version);
    // Text in code page 866 instead of Windows-1251 (names and C values).
    void SetOem(bool oem);
    // The run's encoder, taken over with the table's code page (866 when oem,
    // else Windows-1251): it replaces what the code page cannot hold and
    // notes each changed value with its field and record number in the run's
    // record. Without it, an encoder with a record of its own.
    void SetEncoder(const TTextEncoder& encoder, bool oem);
    void AddField(std::string name, char type, int length = 0, int decimals = 0);
    void AddField(const TDbfFieldDef& def);
    void ClearFields();
    // The header's creation date; without it, the local date at Create.
    void SetCreationDate(int year, int month, int day);
    // 0 (the default): every Post writes at once. Otherwise records are
    // collected up to about this many bytes and written in one go.
    void SetWriteBuffer(size_t bytes);
    // Build in a temporary file and put it in place at Commit (see above).
    void SetReplaceOnCommit(bool on);
    // No file at all (see above).
    void SetDryRun(bool on);

    const std::string& FileName() const { return path_; }
    TDbfVersion Version() const { return version_; }
    bool Oem() const { return encoder_.Page() == CodePage::Oem866; }

    // Writes header, descriptors, 0x0D and 0x1A, replacing an existing file,
    // and keeps the table open exclusively. Fails for a missing folder, a file
    // in use, a bad field list; the table then stays closed.
    void Create();
    bool Active() const { return file_.IsOpen() || replacing_.IsOpen() || dryOpen_; }

    // --- fields (after Create) ---
    int FieldCount() const { return static_cast<int>(cols_.size()); }
    const TDbfFieldDef& Field(int index) const { return cols_.at(static_cast<size_t>(index)).def; }
    // Index of the field, letter case ignored; -1 when there is none.
    int FindField(std::string_view name) const;
    bool HasField(std::string_view name) const { return FindField(name) >= 0; }
    // Like FindField, but a missing field is an error naming it.
    int FieldIndex(std::string_view name) const;

    // --- records ---
    // Starts a blank record (spaces; I and @ zero bytes). A record appended
    // before and not yet posted is posted first.
    void Append();
    void SetText(int index, std::string_view utf8);
    void SetText(std::string_view name, std::string_view utf8) { SetText(FieldIndex(name), utf8); }
    void SetValue(int index, const Value& value);
    void SetValue(std::string_view name, const Value& value) { SetValue(FieldIndex(name), value); }
    void SetBlank(int index);

    // Reading back the current record (also after Post, until the next Append).
    Value GetValue(int index) const;
    Value GetValue(std::string_view name) const { return GetValue(FieldIndex(name)); }
    bool IsBlank(int index) const;
    bool IsBlank(std::string_view name) const { return IsBlank(FieldIndex(name)); }
    // The field as a number, as a dataset field's AsFloat: blank is 0; C text
    // is read with the process settings (an error when it is no number); D and
    // @ give the day number; L is an error.
    double AsFloat(int index) const;
    double AsFloat(std::string_view name) const { return AsFloat(FieldIndex(name)); }
    // The field of the current record as the file holds it, in UTF-8: text
    // without its trailing blanks, numbers without their leading ones, a date
    // as yyyymmdd; binary fields (I, @) as their value.
    std::string FieldText(int index) const;

    void Post();
    // Drops the appended record; nothing of it is written.
    void Cancel();
    bool Editing() const { return editing_; }

    // Records posted so far.
    uint32_t RecordCount() const { return count_; }
    uint16_t HeaderLength() const { return headerLength_; }
    uint16_t RecordLength() const { return recordLength_; }

    // Writes what is buffered and the final 0x1A (when the table has records;
    // an empty table ends with its 0x0D 0x1A), releases the file. A pending
    // record is dropped. Safe to call on a closed table. A table built with
    // SetReplaceOnCommit is dropped instead, the file left as it was.
    void Close();
    // Completes the table as Close does and, with SetReplaceOnCommit, forces it
    // to the disk and renames it over the file. On failure the temporary is
    // removed and the file left as it was. With a set (SetReplaceOnCommit
    // only), the complete temporary goes to the set instead, which puts it in
    // place with the other files of the run.
    void Commit(TStagedFileSet* staging = nullptr);

private:
    void CheckDefining() const;
    // Creates the file (or the temporary of replace mode) with the header.
    void OpenFile(const std::string& header);
    void CheckEditing() const;
    const TDbfColumn& Column(int index) const;
    void FlushBuffer();
    void WriteCount();
    [[noreturn]] void FailWrite(const std::exception& e);
    void Finish();
    void Release();
    // The file being written: the table's own, or the temporary in replace mode.
    ExclusiveFile& File() { return replacing_.IsOpen() ? replacing_.File() : file_; }

    std::string path_;
    TDbfVersion version_ = TDbfVersion::DBase3;
    TTextEncoder encoder_;
    std::vector<TDbfFieldDef> defs_;
    std::optional<TDbfDate> created_;
    size_t bufferLimit_ = 0;
    bool replace_ = false;
    TReplacingFile replacing_;  // the file being built, in replace mode
    bool dry_ = false;
    bool dryOpen_ = false;  // a dry table between Create and Close

    std::vector<TDbfColumn> cols_;
    std::unordered_map<std::string, int> byName_;
    ExclusiveFile file_;
    unsigned char* head_ = nullptr;  // the mapped header block, when the system maps it
    uint16_t headerLength_ = 0;
    uint16_t recordLength_ = 0;
    uint32_t count_ = 0;    // records posted
    uint32_t written_ = 0;  // records in the file
    std::string record_;
    std::string buffer_;  // posted records not yet written
    bool editing_ = false;
};

}  // namespace lgx
