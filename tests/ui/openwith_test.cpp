// The types Open With looks up for entries a folder may hold, odd ones included.
#include "widgets/openwith.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(OpenWith, ALinkLoopHasATypeAndThrowsNothing) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString loop = folder.filePath("loop");
    ASSERT_EQ(::symlink("loop", loop.toUtf8().constData()), 0);
    QStringList types;
    EXPECT_NO_THROW(types = OpenWith::typesOf(loop));
    EXPECT_FALSE(types.isEmpty());
    EXPECT_EQ(OpenWith::typesOf(folder.path()).first(), "inode/directory");
}

} // namespace
