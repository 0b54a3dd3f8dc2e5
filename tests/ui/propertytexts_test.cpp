// The size and permission texts of the Properties dialog.
#include "widgets/propertytexts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(PropertyTexts, SizesGiveTheExactCountThenSiUnits) {
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1,000 bytes (1.0 kB)"},
        {12345, "12,345 bytes (12.3 kB)"},
        {1234567890, "1,234,567,890 bytes (1.2 GB)"},
        {qint64(5) << 40, "5,497,558,138,880 bytes (5.5 TB)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sizeText(c.bytes), c.text) << c.bytes;
}

TEST(PropertyTexts, PermissionsAsLsWritesThemWithTheOctalMode) {
    const struct {
        mode_t mode;
        const char* text;
    } cases[] = {
        {0640, "rw-r----- (0640)"},
        {0, "--------- (0000)"},
        {0777, "rwxrwxrwx (0777)"},
        {S_IFDIR | 0755, "rwxr-xr-x (0755)"}, // the file type is no permission
        {04755, "rwsr-xr-x (4755)"},
        {04644, "rwSr--r-- (4644)"},
        {02750, "rwxr-s--- (2750)"},
        {02740, "rwxr-S--- (2740)"},
        {01777, "rwxrwxrwt (1777)"},
        {01776, "rwxrwxrwT (1776)"},
        {07000, "--S--S--T (7000)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(permissionText(c.mode), c.text) << std::oct << c.mode;
}

TEST(PropertyTexts, OwnersWithoutANameShowTheirNumber) {
    EXPECT_EQ(ownerName(0), "root");
    EXPECT_EQ(groupName(0), "root");
    // Far above the ids that systems hand out, below the "nobody" of NFS.
    EXPECT_EQ(ownerName(54321), "54321");
    EXPECT_EQ(groupName(54322), "54322");
}

} // namespace
