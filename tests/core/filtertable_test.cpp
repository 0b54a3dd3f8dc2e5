/*
 * Checks FilterTable. It reads a flat list of lines as mask and description pairs, and each pair
 * becomes an entry shown as the description followed by the mask in parentheses. Either half may
 * be empty. An unpaired last line stays among lines() but makes no entry.
 */
#include "core/config/filtertable.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lumetra {
namespace {

TEST(FilterTable, EntriesFromLinePairs) {
    const FilterTable table({"*.jpg;*.gif", "Images", "", "All files", "*.txt", "", "*.odd"});

    ASSERT_EQ(table.entryCount(), 3u); // the unpaired last line is no entry
    const std::vector<std::string> expected = {"Images(*.jpg;*.gif)", "All files()", "(*.txt)"};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(table.displayText(k), expected[k]) << k;
    }
    EXPECT_EQ(table.mask(0), "*.jpg;*.gif");
    EXPECT_EQ(table.description(0), "Images");
    EXPECT_EQ(table.mask(1), "");
    EXPECT_EQ(table.lines().size(), 7u);
}

// With three lines only index 0 is an entry, so index 1 reads back as an empty mask and an empty
// description instead of failing.
TEST(FilterTable, OutOfRangeIsEmpty) {
    const FilterTable table({"*.jpg", "Images", "*.odd"});

    EXPECT_EQ(table.mask(1), "");
    EXPECT_EQ(table.description(1), "");
    EXPECT_EQ(FilterTable().entryCount(), 0u);
}

} // namespace
} // namespace lumetra
