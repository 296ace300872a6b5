// BIFF8 record type numbers used by the .xls writer.
#pragma once

#include <cstdint>

namespace lgx::xls::biff8 {

// Each value is the type field of a record, which BiffRecordWriter::Begin stores low byte first,
// so 0x0809 goes out as the bytes 09 08.
inline constexpr uint16_t kBof = 0x0809;
inline constexpr uint16_t kEof = 0x000A;
inline constexpr uint16_t kCodepage = 0x0042;
inline constexpr uint16_t kWindow1 = 0x003D;
inline constexpr uint16_t kDateMode = 0x0022;
inline constexpr uint16_t kFont = 0x0031;
inline constexpr uint16_t kFormat = 0x041E;
inline constexpr uint16_t kXf = 0x00E0;
inline constexpr uint16_t kStyle = 0x0293;
inline constexpr uint16_t kBoundSheet = 0x0085;
inline constexpr uint16_t kSst = 0x00FC;
inline constexpr uint16_t kExtSst = 0x00FF;
inline constexpr uint16_t kContinue = 0x003C;
inline constexpr uint16_t kDefColWidth = 0x0055;
inline constexpr uint16_t kColInfo = 0x007D;
inline constexpr uint16_t kDimensions = 0x0200;
inline constexpr uint16_t kRow = 0x0208;
inline constexpr uint16_t kLabelSst = 0x00FD;
inline constexpr uint16_t kNumber = 0x0203;
inline constexpr uint16_t kRk = 0x027E;
inline constexpr uint16_t kBlank = 0x0201;
inline constexpr uint16_t kWindow2 = 0x023E;

// BOF substream types.
inline constexpr uint16_t kBofWorkbookGlobals = 0x0005;
inline constexpr uint16_t kBofWorksheet = 0x0010;

// The default cell XF (the first 15 XFs are style XFs).
inline constexpr uint16_t kDefaultCellXf = 15;
// Style 0 uses XF 15, so a style id n above 0 gets XF 16 + n - 1: style 1 is XF 16, style 3 is XF
// 18. The order of the XF records must follow this numbering.
inline constexpr uint16_t kFirstCustomXf = 16;
// The first code without a built-in number gets 164, the next distinct one 165.
inline constexpr uint16_t kFirstCustomFormat = 164;

}  // namespace lgx::xls::biff8
