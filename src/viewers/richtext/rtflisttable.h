#pragma once

#include <QHash>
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
        QList<Level> levels;
    };

    Level* currentLevel();

    QList<List> m_lists;
    // False after a level beyond kMaxLevels, whose settings are dropped.
    bool m_levelOpen = false;
    // The list id of each \listoverride.
    QList<int> m_overrideListIds;
    // Every paragraph looks its list up, so lookups are by hash; the first definition of an
    // id or number wins.
    QHash<int, qsizetype> m_listById;
    QHash<int, qsizetype> m_overrideByNumber;
};
