#include "writers/xls/biff8_styles.h"

#include <array>
#include <string_view>

#include "writers/xls/biff8_record_types.h"
#include "writers/xls/utf16_text.h"

namespace lgx::xls::biff8 {

namespace {

// Locale-independent built-in formats; the date and currency ones are left out
// because Excel shows them in the reader's regional style.
constexpr std::array<std::pair<std::string_view, uint16_t>, 9> kBuiltInFormats{{
    {"General", 0}, {"0", 1}, {"0.00", 2}, {"#,##0", 3}, {"#,##0.00", 4},
    {"0%", 9}, {"0.00%", 10}, {"0.00E+00", 11}, {"@", 49},
}};

constexpr uint16_t kFontHeightTwips = 200;  // 10 pt
constexpr uint8_t kRussianCharset = 204;
constexpr uint16_t kAutomaticColour = 64;

// Line style of a border in the XF record.
uint32_t LineStyle(Border b) {
    switch (b) {
        case Border::Thin: return 1;
        case Border::Medium: return 2;
        case Border::None: break;
    }
    return 0;
}

void WriteFont(BiffRecordWriter& w) {
    w.Begin(kFont);
    w.U16(kFontHeightTwips);
    w.U16(0);        // no bold/italic
    w.U16(0x7FFF);   // automatic colour
    w.U16(400);      // normal weight
    w.U16(0);        // no super/subscript
    w.U8(0);         // no underline
    w.U8(2);         // swiss family
    w.U8(kRussianCharset);
    w.U8(0);
    WriteUnicodeString(w, "Arial", true);
    w.End();
}

void WriteXf(BiffRecordWriter& w, bool styleXf, uint16_t format, Border border, uint8_t usedAttributes) {
    w.Begin(kXf);
    w.U16(0);       // font
    w.U16(format);
    // Locked; a style XF has no parent (0xFFF), a cell XF has the Normal style.
    w.U16(styleXf ? 0xFFF5 : 0x0001);
    w.U8(0x20);     // horizontal general, vertical bottom
    w.U8(0);        // no rotation
    w.U8(0);        // no indent
    w.U8(usedAttributes);
    const uint32_t line = LineStyle(border);
    const uint32_t colour = border == Border::None ? 0 : kAutomaticColour;
    w.U32(line | (line << 4) | (line << 8) | (line << 12) | (colour << 16) | (colour << 23));
    w.U32(colour | (colour << 7));
    w.U16(kAutomaticColour | ((kAutomaticColour + 1) << 7));  // pattern colours
    w.End();
}

}  // namespace

void WriteUnicodeString(BiffRecordWriter& w, std::string_view utf8, bool shortLength) {
    const std::u16string units = ToUtf16(utf8);
    bool latin1 = true;
    for (char16_t u : units) latin1 &= u < 0x100;
    if (shortLength) w.U8(static_cast<uint8_t>(units.size()));
    else w.U16(static_cast<uint16_t>(units.size()));
    w.U8(latin1 ? 0 : 1);
    for (char16_t u : units) {
        if (latin1) w.U8(static_cast<uint8_t>(u));
        else w.U16(static_cast<uint16_t>(u));
    }
}

StyleTable BuildStyleTable(const Sheet& sheet) {
    StyleTable t;
    for (size_t id = 0; id < sheet.StyleCount(); ++id) {
        const std::string& code = sheet.Style(static_cast<StyleId>(id)).numberFormat;
        uint16_t format = 0xFFFF;
        for (const auto& [builtIn, number] : kBuiltInFormats)
            if (code == builtIn) format = number;
        for (const auto& [number, custom] : t.customFormats)
            if (code == custom) format = number;
        if (format == 0xFFFF) {
            format = static_cast<uint16_t>(kFirstCustomFormat + t.customFormats.size());
            t.customFormats.emplace_back(format, code);
        }
        t.formatOfStyle.push_back(format);
        t.xfOfStyle.push_back(id == 0 ? kDefaultCellXf : static_cast<uint16_t>(kFirstCustomXf + id - 1));
    }
    return t;
}

void WriteStyleRecords(BiffRecordWriter& w, const Sheet& sheet, const StyleTable& t) {
    // Font index 4 does not exist in BIFF; four fonts fill 0 to 3.
    for (int i = 0; i < 4; ++i) WriteFont(w);
    for (const auto& [number, code] : t.customFormats) {
        w.Begin(kFormat);
        w.U16(number);
        WriteUnicodeString(w, code, false);
        w.End();
    }
    // XF 0 is the Normal style, 1 to 14 the outline styles as Excel writes them,
    // 15 the default cell XF; the sheet's cells use 15 and the XFs from 16 on,
    // which set all their attributes themselves.
    WriteXf(w, true, 0, Border::None, 0x00);
    for (int i = 1; i < 15; ++i) WriteXf(w, true, 0, Border::None, 0xF4);
    WriteXf(w, false, 0, Border::None, 0x00);
    for (size_t id = 1; id < sheet.StyleCount(); ++id)
        WriteXf(w, false, t.formatOfStyle[id], sheet.Style(static_cast<StyleId>(id)).border, 0xFC);
    // The built-in style "Normal" on XF 0.
    w.Begin(kStyle);
    w.U16(0x8000);
    w.U8(0);
    w.U8(0xFF);
    w.End();
}

}  // namespace lgx::xls::biff8
