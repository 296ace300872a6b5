// The demo patterns of demo/patterns: files as they come from the field
// (Windows-1251 with the windows-1251 declaration), complete for the writer of
// their kind, importable and loadable by their short names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host_db_fixture.h"
#include "infra/format.h"
#include "infra/text_utils.h"
#include "pattern/pattern_import.h"
#include "pattern/pattern_manager.h"
#include "pattern/pattern_sections.h"
#include "pattern/pattern_vocabulary.h"
#include "platform/paths.h"

namespace lgx {
namespace {

// Directory iteration has no fixed order, so the paths are sorted to keep runs and their failure
// output repeatable. The extension test is case-sensitive: a file ending in ".XML" is left out.
std::vector<std::string> DemoFiles() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(std::string(LGX_SOURCE_DIR) + "/demo/patterns"))
        if (e.path().extension() == ".xml") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// What the writer of the pattern's kind requires, checked without running it.
void CheckForItsWriter(const TPatternSections& s, const std::string& type) {
    // The checks depend on the kind, yet they start from the same parameter node. A fatal
    // assertion in this helper leaves the helper alone; the calling test goes on with its next
    // file.
    TXmlNode p = s.params;
    if (type == pv::kTypeTxt) {
        EXPECT_FALSE(p.NodeByNameValue(pv::kDocuments).empty());
        // Grouping levels may be absent, in which case the loop body does not run. Where a level
        // has aggregates, each needs a value expression and one of the three known operations.
        for (TXmlNode level : p.NodeByName(pv::kGrouping).Elements()) {
            TXmlNode aggs = level.NodeByNameEx(pv::kAggregates);
            for (TXmlNode a : aggs.Elements()) {
                EXPECT_FALSE(a.AttrByNameEx(pv::kAggValue).empty());
                std::string t = a.AttrByNameEx(pv::kAggType);
                EXPECT_TRUE(t == pv::kAggSum || t == pv::kAggMin || t == pv::kAggMax) << t;
            }
        }
    } else if (type == pv::kTypeDbf) {
        TXmlNode ft = p.NodeByNameEx(pv::kFileType);
        EXPECT_GE(ft.ReadAttrIntDef(pv::kDbfLevel), 4);  // the demo uses no F/I/@ above dBase IV
        // Field types are matched by exact name, so a new type used in a demo pattern has to be
        // added here too.
        const std::set<std::string> known = {"ftString", "ftSmallint", "ftBCD", "ftDate", "ftBoolean", "ftFloat"};
        auto fields = p.NodeByNameEx(pv::kOperationsFile).Elements();
        ASSERT_FALSE(fields.empty());
        std::set<std::string> names;
        for (TXmlNode f : fields) {
            std::string name = f.AttrByNameEx(pv::kFieldName);
            // A DBF header has room for ten bytes of field name, and size() counts bytes, not
            // letters.
            EXPECT_LE(name.size(), 10u) << name;
            // insert reports false for a name already in the set, which is how duplicate columns
            // are found.
            EXPECT_TRUE(names.insert(name).second) << name;
            EXPECT_TRUE(known.count(f.AttrByNameEx(pv::kFieldType))) << name;
            EXPECT_GT(f.ReadAttrIntDef(pv::kFieldSize, 0), 0) << name;
            // The value is not looked at; this read can fail the test only by throwing.
            f.ReadAttrIntDef(pv::kFieldKey, 0);
            // The attribute has to exist but may be empty, unlike an XLS column value, which must
            // have text.
            EXPECT_TRUE(f.HasAttr(pv::kFieldValue)) << name;
        }
    } else if (type == pv::kTypeXls) {
        TXmlNode sheet = p.NodeByNameEx(pv::kSheet);
        // Rows and columns count from 1. The default of 0 makes a missing attribute fail the same
        // check as a wrong one.
        EXPECT_GE(sheet.ReadAttrIntDef(pv::kSheetFirstRow, 0), 1);
        EXPECT_GE(sheet.ReadAttrIntDef(pv::kSheetFirstCol, 0), 1);
        EXPECT_FALSE(sheet.AttrByNameEx(pv::kSheetName).empty());
        const std::set<std::string_view> types = {pv::kColString, pv::kColSum, pv::kColNumber, pv::kColDate,
                                                  pv::kColDateTime};
        auto cols = p.NodeByNameEx(pv::kColumns).Elements();
        ASSERT_FALSE(cols.empty());
        for (TXmlNode c : cols) {
            EXPECT_TRUE(types.count(c.ReadAttrStrDef(pv::kColType))) << c.ReadAttrStrDef(pv::kColName);
            EXPECT_FALSE(c.ReadAttrStrDef(pv::kColValue).empty());
        }
    } else {
        // This branch takes whatever is left, so an unknown or empty pattern type fails here.
        ASSERT_EQ(type, pv::kTypeByDocuments);
        int code = int(StrToInt(p.NodeByNameEx(pv::kExportCode).Value()));
        EXPECT_TRUE(code >= 5 && code <= 22) << code;
    }
}

TEST(DemoPatterns, FieldFilesCompleteForTheirWriters) {
    auto files = DemoFiles();
    // Four kinds are required at the end, one per file, so fewer than four files cannot succeed.
    // It also stops an empty folder from passing with nothing checked.
    ASSERT_GE(files.size(), 4u);
    std::set<std::string> kinds;
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        std::string bytes = test::ReadFileText(file);
        // Russian letters in Windows-1251 are single high bytes that rarely form valid UTF-8
        // sequences. A file of pure ASCII would be valid UTF-8 and fail this line.
        EXPECT_FALSE(IsValidUtf8(bytes)) << "expected Windows-1251 text";
        // rfind from position 0 is a "starts with" test. The prefix stops before the closing mark
        // of the declaration.
        EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"", 0), 0u);

        TPatternDocument doc;
        ASSERT_NO_THROW(doc.LoadFromBytes(bytes));
        TPatternSections s = ReadPatternSections(doc);
        EXPECT_FALSE(s.root.ReadAttrStrDef(pv::kRootName).empty());
        std::string type = s.root.ReadAttrStrDef(pv::kRootPatternType);
        kinds.insert(type);

        auto objects = s.objects.Elements();
        for (size_t i = 0; i < objects.size(); ++i) {
            TXmlNode o = objects[i];
            // Object ids must equal their position counted from zero, so the third object carries
            // "2". Removing or moving an object means renumbering those after it.
            EXPECT_EQ(o.AttrByNameEx(pv::kObjId), std::to_string(i)) << o.Name();
            // The results of these reads are dropped; they matter only through an exception when a
            // value cannot be read.
            StrToInt(o.AttrByNameEx(pv::kDocType));
            o.AttrByNameEx(pv::kDepStr);
            o.NodeByNameEx(pv::kOperation);
        }
        // A by-documents pattern may come without objects; the other kinds need at least one.
        EXPECT_TRUE(type == pv::kTypeByDocuments || !objects.empty());
        CheckForItsWriter(s, type);
    }
    // Comparing whole sets requires each of the four kinds to appear and no fifth one.
    EXPECT_EQ(kinds, (std::set<std::string>{std::string(pv::kTypeTxt), std::string(pv::kTypeDbf),
                                            std::string(pv::kTypeXls), std::string(pv::kTypeByDocuments)}));
}

class DemoImport : public testing::HostDb {};

// All files are imported before the first is loaded, so a load also has to pick the right pattern
// among several stored ones.
TEST_F(DemoImport, EveryDemoPatternImportsAndLoadsByItsShortName) {
    for (const auto& file : DemoFiles()) {
        SCOPED_TRACE(file);
        // The callback receives messages and ignores them, so success is judged by the absence of
        // an exception.
        ASSERT_NO_THROW(ImportPatternFile(file, db, trWrite, [](const std::string&) {}));
    }
    TPatternDocument doc;
    TPatternManager pm(&db);
    pm.SetFolder(kExportPatternFolder);
    // One document serves every load, so each LoadPatternN has to replace the former tree
    // completely. It is declared before the manager and therefore outlives it.
    pm.SetPattern(&doc);
    for (const auto& file : DemoFiles()) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(pm.LoadPatternN(ExtractFileBaseName(file)));
        TPatternDocument fromFile;
        fromFile.LoadFromBytes(test::ReadFileText(file));
        // The same tree as the file, declaration aside.
        EXPECT_EQ(doc.Root().WriteToString(), fromFile.Root().WriteToString());
        EXPECT_NO_THROW(ReadPatternSections(doc));
    }
}

}  // namespace
}  // namespace lgx
