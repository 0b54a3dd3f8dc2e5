#include "widgets/shellservices.h"

#include <QImage>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString comment(const char* mimeType) {
    return QMimeDatabase().mimeTypeForName(mimeType).comment();
}

TEST(ShellServices, TypeNamesOfFoldersAndFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // No extension: only the content tells it is a picture.
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(dir.path() + "/picture", "PNG"));
    EXPECT_EQ(ShellServices::typeName(dir.path()), "Folder");
    EXPECT_EQ(ShellServices::typeName(dir.path() + "/picture"), comment("image/png"));
}

TEST(ShellServices, TypeNamesByNameDoNotLeakBetweenNames) {
    struct Case {
        const char* name;
        const char* mimeType;
    };
    // Asked in this order: a special name first must not decide for its whole suffix.
    const Case cases[] = {
        {"CMakeLists.txt", "text/plain"}, {"notes.txt", "text/plain"},
        {"NOTES.TXT", "text/plain"},      {"backup.tar.gz", "application/x-compressed-tar"},
        {"data.gz", "application/gzip"},  {"photo.jpeg", "image/jpeg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShellServices::typeNameOfName(c.name), comment(c.mimeType));
    }
}

} // namespace
