/*
 * Checks that a version stamp is found anywhere in a file's bytes, and that the program carries
 * its own. A valid stamp is the marker, four numbers separated by dots and a closing NUL; other
 * content gives an empty version.
 */
#include "platform/version_stamp.h"

#include <gtest/gtest.h>

#include <string>

#include "lgx_version.h"
#include "support/temp_dir.h"

namespace lgx {
namespace {

TEST(VersionStamp, ReadsTheStampOfAnyFile) {
    test::TempDir tmp;
    struct Case { std::string content; std::string version; };
    const std::string stamp = MakeVersionStamp("2.10.0.345");
    // The NUL is built with an explicit length because a plain literal would end before it. In the
    // last case the filler is 1048576 - 10 bytes long, so the stamp starts ten bytes before the 1
    // MiB boundary and continues after it.
    const Case cases[] = {
        {"prefix" + stamp + "suffix", "2.10.0.345"},
        {std::string(kVersionStampMarker) + std::string("\0", 1) + stamp, "2.10.0.345"},  // bare marker skipped
        {std::string(kVersionStampMarker) + "1.2.3" + std::string("\0", 1), ""},         // three parts
        {std::string(kVersionStampMarker) + "1.2.3.4x", ""},                             // not ended by NUL
        {"no stamp here", ""},
        {std::string((1 << 20) - 10, 'z') + stamp, "2.10.0.345"},  // split across read blocks
    };
    int i = 0;
    for (const auto& c : cases) {
        std::string path = tmp.Write("f" + std::to_string(i++), c.content);
        EXPECT_EQ(ReadFileVersionStamp(path), c.version) << i;
    }
    EXPECT_EQ(ReadFileVersionStamp(tmp / "missing"), "");
}

TEST(VersionStamp, WritesStampedTestFiles) {
    test::TempDir tmp;
    ASSERT_TRUE(WriteVersionStampedFile(tmp / "Ledgrix.new", "1.0.0.7"));
    EXPECT_EQ(ReadFileVersionStamp(tmp / "Ledgrix.new"), "1.0.0.7");
}

TEST(VersionStamp, ProgramStampCarriesTheProjectVersion) {
    EXPECT_EQ(std::string(ProgramVersionStamp()), std::string(kVersionStampMarker) + LGX_VERSION_STRING);
}

}  // namespace
}  // namespace lgx
