/*
 * Checks that a line list keeps the indexes returned by Append valid, and its reading order
 * intact, while lines are deleted, replaced or much larger than their neighbours.
 */
#include "writers/line_list.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lgx {
namespace {

std::vector<std::string> Content(const TLineList& l) {
    std::vector<std::string> out;
    l.ForEach([&](std::string_view s) { out.emplace_back(s); });
    return out;
}

// Deleting b renumbers nothing: c still finds its own line, and the later Replace(b) puts its text
// between a and c, not at the end.
TEST(LineListTest, IndexesSurviveReplaceAndDelete) {
    TLineList l;
    size_t a = l.Append("a");
    size_t b = l.Append("");
    size_t c = l.Append("c");
    l.Delete(b);
    l.Replace(a, "header with a longer text");
    l.Append("d");
    EXPECT_EQ(l.Line(c), "c");
    EXPECT_EQ(l.Count(), 3u);
    EXPECT_EQ(Content(l), (std::vector<std::string>{"header with a longer text", "c", "d"}));
    l.Replace(b, "back");  // a deleted line can be given a text again
    EXPECT_EQ(Content(l), (std::vector<std::string>{"header with a longer text", "back", "c", "d"}));
}

TEST(LineListTest, LinesLargerThanABlockKeepTheirNeighbours) {
    TLineList l;
    const std::string big(3u << 20, 'x');
    l.Append("before");
    l.Append(big);
    l.Append("after");
    for (int i = 0; i < 200000; ++i) l.Append("line " + std::to_string(i));  // several blocks
    auto all = Content(l);
    // The three lines around big plus 200000 numbered ones; the checks on both ends show that
    // order holds across blocks.
    ASSERT_EQ(all.size(), 200003u);
    EXPECT_EQ(all[0], "before");
    EXPECT_EQ(all[1], big);
    EXPECT_EQ(all[2], "after");
    EXPECT_EQ(all[3], "line 0");
    EXPECT_EQ(all.back(), "line 199999");
}

}  // namespace
}  // namespace lgx
