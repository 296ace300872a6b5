/*
 * Checks that TLookupList finds values by integer or text key and gives NULL for a key it does not
 * hold.
 */
#include "infra/db/lookup_list.h"

#include <gtest/gtest.h>

namespace lgx {
namespace {

TEST(LookupList, IntegerKeysHashedNullAndAbsentGiveNull) {
    TLookupList l;
    l.Add(int64_t(7), "семь");
    l.Add(int64_t(1) << 40, "big");
    // A repeated key does not replace the first entry: 7 still gives the first text below.
    l.Add(int64_t(7), "second");
    EXPECT_TRUE(l.IntegerKeyed());
    EXPECT_EQ(l.ValueOfKey(int64_t(7)), Value("семь"));
    EXPECT_EQ(l.ValueOfKey(int64_t(1) << 40), Value("big"));
    EXPECT_TRUE(l.ValueOfKey(int64_t(8)).isNull());
    EXPECT_TRUE(l.ValueOfKey(Value()).isNull());

    TLookupList t;
    t.Add("A", 1);
    EXPECT_FALSE(t.IntegerKeyed());
    EXPECT_EQ(t.ValueOfKey("A"), Value(1));
    EXPECT_TRUE(t.ValueOfKey("B").isNull());
}

}  // namespace
}  // namespace lgx
