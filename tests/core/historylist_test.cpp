/*
 * Tests HistoryList, a newest-first list of paths. add puts a path at the front and drops the
 * first earlier entry equal to it, comparing case-sensitively. It then removes at most one entry
 * past the tenth.
 */
#include "core/config/historylist.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lumetra {
namespace {

using Lines = std::vector<std::string>;

Lines numbered(int from, int to) {
    Lines lines;
    for (int i = from; i <= to; ++i) {
        lines.push_back("/f" + std::to_string(i));
    }
    return lines;
}

TEST(HistoryList, NewestFirstWithoutDuplicates) {
    HistoryList history;
    for (const char* path : {"/a", "/b", "/c", "/a", "/A"}) {
        history.add(path);
    }
    EXPECT_EQ(history.entries(), (Lines{"/A", "/a", "/c", "/b"})); // match is case-sensitive
}

TEST(HistoryList, KeepsTenNewest) {
    HistoryList history;
    for (const std::string& path : numbered(1, 11)) {
        history.add(path);
    }
    EXPECT_EQ(history.entries(),
              (Lines{"/f11", "/f10", "/f9", "/f8", "/f7", "/f6", "/f5", "/f4", "/f3", "/f2"}));

    // /f5 comes from inside the list, so removing it leaves room and /f2 stays.
    history.add("/f5"); // moving an entry up loses nothing
    EXPECT_EQ(history.entries(),
              (Lines{"/f5", "/f11", "/f10", "/f9", "/f8", "/f7", "/f6", "/f4", "/f3", "/f2"}));
}

TEST(HistoryList, LongHandWrittenListShrinksByOnePerAdd) {
    // The constructor keeps all 15 given entries without trimming them.
    HistoryList history(numbered(1, 15));
    EXPECT_EQ(history.entries().size(), 15u);

    // Adding makes 16 entries, and only the one at index 10 is removed, so the list holds 15 and
    // the older entries beyond it stay.
    history.add("/new");
    Lines expected = numbered(1, 15);
    expected.insert(expected.begin(), "/new");
    expected.erase(expected.begin() + 10); // "/f10" sat at position 10 after the insert
    EXPECT_EQ(history.entries(), expected);
}

TEST(HistoryList, RemovesOnlyFirstDuplicate) {
    HistoryList history(Lines{"/x", "/y", "/x"});
    // Only the first /x is removed before /x goes to the front, so the list of three comes out
    // unchanged.
    history.add("/x");
    EXPECT_EQ(history.entries(), (Lines{"/x", "/y", "/x"}));
}

} // namespace
} // namespace lumetra
