#include "viewers/chunkedtextloader.h"

#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Lines with every kind of line end, long enough to take several chunks.
QString longText() {
    QString text;
    for (int line = 0; text.size() < 3 * ChunkedTextLoader::ChunkCharacters; ++line)
        text += QString("line %1 with some words").arg(line) + (line % 3 == 0   ? "\r\n"
                                                                : line % 3 == 1 ? "\n"
                                                                                : "\r");
    return text + "last line without an end";
}

} // namespace

TEST(ChunkedTextLoader, EndsWithTheSameTextAsSettingItWhole) {
    const QString text = longText();
    QPlainTextEdit whole;
    whole.setPlainText(text);

    QPlainTextEdit editor;
    ChunkedTextLoader loader(&editor);
    loader.load(text);
    EXPECT_TRUE(loader.isLoading());
    EXPECT_TRUE(editor.isReadOnly()); // no typing between the chunks
    EXPECT_LT(editor.toPlainText().size(), text.size());
    EXPECT_TRUE(editor.toPlainText().startsWith("line 0 with some words"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !loader.isLoading(); }, 10000));
    EXPECT_EQ(editor.toPlainText(), whole.toPlainText());
    EXPECT_FALSE(editor.isReadOnly());
    EXPECT_FALSE(editor.document()->isUndoAvailable());
    EXPECT_FALSE(editor.document()->isModified());
}

TEST(ChunkedTextLoader, NewLoadOrFinishStopsTheAppending) {
    QPlainTextEdit editor;
    ChunkedTextLoader loader(&editor);
    loader.load(longText());
    loader.load("short");
    // A loader started alongside needs several event-loop turns for the same text; once it is
    // done, chunks left over from the first load would have been appended.
    QPlainTextEdit reference;
    ChunkedTextLoader clock(&reference);
    clock.load(longText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clock.isLoading(); }, 10000));
    EXPECT_EQ(editor.toPlainText(), "short");
    EXPECT_FALSE(loader.isLoading());

    loader.load(longText());
    loader.finish();
    EXPECT_FALSE(loader.isLoading());
    EXPECT_TRUE(editor.toPlainText().endsWith("last line without an end"));
}
