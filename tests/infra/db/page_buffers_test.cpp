// The database cache an attachment asks for: the engine sizes a database's
// cache when its first attachment opens it.
#include <gtest/gtest.h>

#include "embedded_db.h"

namespace lgx::testing {
namespace {

class PageBuffers : public EmbeddedDb {
protected:
    int64_t CachePages() {
        TIBCQueryEx q(&db);
        q.SetSQL("select MON$PAGE_BUFFERS from MON$DATABASE");
        q.Open();
        const int64_t pages = q.Fields(0).AsInteger();
        q.Close();
        trRead.Commit();
        return pages;
    }
};

TEST_F(PageBuffers, FirstAttachmentSetsTheCacheAndTheDatabaseKeepsItsDefault) {
    db.Close();
    db.SetPageBuffers(3000);
    db.Open();
    EXPECT_EQ(CachePages(), 3000);
    db.Close();
    db.SetPageBuffers(0);
    db.Open();
    EXPECT_NE(CachePages(), 3000);  // not stored in the database
}

}  // namespace
}  // namespace lgx::testing
