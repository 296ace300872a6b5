/*
 * Moves the current position over the fetched rows and changes those rows in memory. pos_ is an
 * index into the row order, not a storage id, and rows_.Count() stands for "no current row". A
 * move first posts any pending edit or insert through CheckBrowse, then sets pos_, bof_ and eof_,
 * and calls AfterScroll last, so that the handler sees the finished position. Whatever adds,
 * removes or changes rows also has to reset visibleCount_, the cached count behind RecordCount.
 */
#include <algorithm>

#include "infra/db/ibc_query.h"
#include "infra/db/value_convert.h"

namespace lgx {

// --- navigation ---

void TIBCQueryEx::CheckActive() const {
    if (!Active()) RaiseNoDataset("Cannot perform this operation on a closed dataset");
}

void TIBCQueryEx::CheckBrowse() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) Post();
}

uint32_t TIBCQueryEx::CurrentId() const {
    if (!HasCurrent()) RaiseNoDataset("Cannot perform this operation on an empty dataset");
    return rows_.IdAt(pos_);
}

size_t TIBCQueryEx::NextVisible(size_t from) const {
    for (size_t i = from; i < rows_.Count(); ++i)
        if (Visible(rows_.IdAt(i))) return i;
    return npos;
}

size_t TIBCQueryEx::PriorVisible(size_t from) const {
    // On an empty set Count() - 1 below would wrap round to the largest size_t.
    if (rows_.Count() == 0) return npos;
    // Counts down to index 0 without an unsigned wrap: from = 2 tests 2, 1, 0. A from past the end
    // starts at the last row.
    for (size_t i = std::min(from, rows_.Count() - 1) + 1; i-- > 0;)
        if (Visible(rows_.IdAt(i))) return i;
    return npos;
}

void TIBCQueryEx::Scrolled() {
    if (AfterScroll) AfterScroll(*this);
}

size_t TIBCQueryEx::RecordCount() {
    if (!Active()) return 0;
    if (!filtered_ || filterCol_ < 0) return rows_.Count();
    // Counting tests every row, so the result is kept until the rows or the filter change.
    if (!visibleCount_) {
        size_t n = 0;
        for (size_t i = 0; i < rows_.Count(); ++i)
            if (Visible(rows_.IdAt(i))) ++n;
        visibleCount_ = n;
    }
    return *visibleCount_;
}

void TIBCQueryEx::First() {
    CheckBrowse();
    size_t p = NextVisible(0);
    // With no visible row the position goes past the end, which makes HasCurrent false.
    pos_ = p == npos ? rows_.Count() : p;
    bof_ = true;
    eof_ = p == npos;
    Scrolled();
}

void TIBCQueryEx::Last() {
    CheckBrowse();
    size_t p = rows_.Count() ? PriorVisible(rows_.Count() - 1) : npos;
    pos_ = p == npos ? rows_.Count() : p;
    eof_ = true;
    bof_ = p == npos;
    Scrolled();
}

void TIBCQueryEx::Next() {
    CheckBrowse();
    if (!HasCurrent()) {
        eof_ = true;
        return;
    }
    size_t p = NextVisible(pos_ + 1);
    // At the last visible row only eof_ changes: pos_ stays, so that row remains current, and
    // AfterScroll is not called.
    if (p == npos) {
        eof_ = true;
        return;
    }
    pos_ = p;
    bof_ = eof_ = false;
    Scrolled();
}

void TIBCQueryEx::Prior() {
    CheckBrowse();
    // The pos_ == 0 test also keeps pos_ - 1 below from wrapping.
    if (!HasCurrent() || pos_ == 0) {
        bof_ = true;
        return;
    }
    size_t p = PriorVisible(pos_ - 1);
    if (p == npos) {
        bof_ = true;
        return;
    }
    pos_ = p;
    bof_ = eof_ = false;
    Scrolled();
}

int64_t TIBCQueryEx::RecNo() {
    if (!HasCurrent()) return 0;
    if (!filtered_ || filterCol_ < 0) return int64_t(pos_) + 1;
    // The number is the count of visible rows up to pos_: with indexes 1, 3 and 4 visible and pos_
    // = 3 it is 2. The cost grows with the position.
    int64_t n = 0;
    for (size_t i = 0; i <= pos_; ++i)
        if (Visible(rows_.IdAt(i))) ++n;
    return n;
}

void TIBCQueryEx::SetRecNo(int64_t n) {
    CheckBrowse();
    // A number out of range is ignored, but CheckBrowse has already posted a pending edit.
    if (n < 1 || size_t(n) > RecordCount()) return;
    if (!filtered_ || filterCol_ < 0) {
        pos_ = size_t(n - 1);
    } else {
        int64_t k = 0;
        for (size_t i = 0; i < rows_.Count(); ++i)
            if (Visible(rows_.IdAt(i)) && ++k == n) {
                pos_ = i;
                break;
            }
    }
    bof_ = eof_ = false;
    Scrolled();
}

namespace {
// Equality for Locate, across value kinds. Unlike in SQL, NULL equals NULL, so a search for NULL
// finds the first empty field.
bool SameValue(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (a.isNumeric() && b.isNumeric()) {
        if (a.kind() == ValueKind::Float || b.kind() == ValueKind::Float)
            return dbconv::ToDouble(a) == dbconv::ToDouble(b);
        // Both sides are brought to the larger scale, so 1.5 with scale 1 equals 1.50 with scale
        // 2; other exact numbers count as scale 0.
        int scale = std::max(a.kind() == ValueKind::Decimal ? a.decimal().scale : 0,
                             b.kind() == ValueKind::Decimal ? b.decimal().scale : 0);
        return dbconv::ToDecimal(a, scale) == dbconv::ToDecimal(b, scale);
    }
    if (a.kind() == ValueKind::DateTime || b.kind() == ValueKind::DateTime)
        return dbconv::ToDateTime(a) == dbconv::ToDateTime(b);
    return dbconv::ToText(a) == dbconv::ToText(b);
}
}  // namespace

// The search starts at the first row, not at the current one. When nothing matches, the position
// and flags stay as they were.
bool TIBCQueryEx::Locate(const std::string& field, const Value& value) {
    CheckBrowse();
    size_t col = FieldByName(field).Index();
    for (size_t i = 0; i < rows_.Count(); ++i) {
        uint32_t id = rows_.IdAt(i);
        if (!Visible(id)) continue;
        if (SameValue(rows_.Get(id, col), value)) {
            pos_ = i;
            bof_ = eof_ = false;
            Scrolled();
            return true;
        }
    }
    return false;
}

// --- local rows ---

void TIBCQueryEx::CheckEditable(const TField&) const {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        RaiseNoDataset("Dataset not in edit or insert mode");
}

void TIBCQueryEx::Append() {
    CheckBrowse();
    uint32_t id = rows_.NewRow();
    // NewRow only creates the storage; the row joins the visible order here, before Post, which is
    // why Cancel has to erase it.
    rows_.OrderInsert(rows_.Count(), id);
    pos_ = rows_.Count() - 1;
    state_ = TDataSetState::dsInsert;
    bof_ = eof_ = false;
    visibleCount_.reset();
    Scrolled();
}

void TIBCQueryEx::Insert() {
    CheckBrowse();
    uint32_t id = rows_.NewRow();
    // The new row takes the current row's place and pushes it down by one; with no current row it
    // goes to the end.
    size_t at = HasCurrent() ? pos_ : rows_.Count();
    rows_.OrderInsert(at, id);
    pos_ = at;
    state_ = TDataSetState::dsInsert;
    bof_ = eof_ = false;
    visibleCount_.reset();
    Scrolled();
}

void TIBCQueryEx::Edit() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
    // CurrentId raises when there is no row, before the state changes. The early return above
    // keeps the first backup when Edit is called twice.
    editBackup_ = rows_.CopyRow(CurrentId());
    state_ = TDataSetState::dsEdit;
}

void TIBCQueryEx::Post() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit && editBackup_) {
        // An edit that changed no field before the first blob is dropped.
        uint32_t cur = CurrentId();
        bool changed = false;
        for (size_t i = 0; i < rows_.Columns().size(); ++i) {
            TFieldType t = rows_.Columns()[i].type;
            if (t == TFieldType::ftMemo || t == TFieldType::ftBlob) break;
            if (!rows_.SameValue(cur, *editBackup_, i)) {
                changed = true;
                break;
            }
        }
        if (!changed) {
            Cancel();
            return;
        }
    }
    // The values are already in the row, so posting just ends the edit state and drops the backup.
    state_ = TDataSetState::dsBrowse;
    editBackup_.reset();
    visibleCount_.reset();
}

void TIBCQueryEx::Cancel() {
    if (state_ == TDataSetState::dsInsert) {
        rows_.OrderErase(pos_);
        // Cancelling an append at index 3 leaves three rows, so pos_ steps back to 2. After an
        // Insert in the middle, pos_ already points at the row that was pushed down.
        if (pos_ >= rows_.Count() && rows_.Count() > 0) pos_ = rows_.Count() - 1;
        eof_ = rows_.Count() == 0;
    } else if (state_ == TDataSetState::dsEdit && editBackup_) {
        rows_.CopyValues(CurrentId(), *editBackup_);
    }
    if (Active()) state_ = TDataSetState::dsBrowse;
    editBackup_.reset();
    visibleCount_.reset();
}

void TIBCQueryEx::Delete() {
    CheckActive();
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    // Called only for its error when there is no current row.
    CurrentId();
    state_ = TDataSetState::dsBrowse;
    editBackup_.reset();
    rows_.OrderErase(pos_);
    visibleCount_.reset();
    // After the erase pos_ already holds the following row, so the search starts there. If none is
    // visible it goes backwards: deleting index 3 of four rows continues from index 2.
    size_t p = NextVisible(pos_);
    if (p == npos) p = PriorVisible(pos_ == 0 ? 0 : pos_ - 1);
    pos_ = p == npos ? rows_.Count() : p;
    eof_ = p == npos;
    Scrolled();
}

}  // namespace lgx
