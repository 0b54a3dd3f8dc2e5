#pragma once

#include <QList>
#include <QString>
#include <QTextListFormat>
#include <optional>

// The lists of \listtable and \listoverridetable: paragraphs name a list by \ls (an override
// number) and \ilvl, and this resolves the pair to how Qt should draw the list.
class RtfListTable {
public:
    // Word numbers nine levels; deeper ones reuse the last.
    static constexpr int kMaxLevels = 9;

    void beginList();
    void setListId(int id);
    void beginLevel();
    // \levelnfc: 0 decimal, 1/2 upper/lower roman, 3/4 upper/lower letter, 23 bullet, 255 none.
    void setLevelNumberFormat(int format);
    // The raw \leveltext: a length character, then the text with level placeholders \'00-\'08.
    void setLevelText(const QString& text);

    void beginOverride();
    void setOverrideListId(int id);
    void setOverrideNumber(int number);

    // Empty where the list is unknown or its level draws no marker.
    std::optional<QTextListFormat> format(int override, int level) const;

    // The Qt style nearest to a bullet character as Word and WordPad write them.
    static QTextListFormat::Style bulletStyle(QChar bullet);

private:
    struct Level {
        int numberFormat = 0;
        QString text;
    };
    struct List {
        int id = 0;
        QList<Level> levels;
    };
    struct Override {
        int listId = 0;
        int number = 0;
    };

    Level* currentLevel();

    QList<List> m_lists;
    QList<Override> m_overrides;
};
