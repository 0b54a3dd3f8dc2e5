/*
 * Builds tree rows from archive entries and orders them by column: sizes, offset, ratio and
 * attribute values compare as integers, the date column by the entry time kept in the row's user
 * data, and every other column as case-insensitive text. The constructor fills the cells and
 * stores the entry path and time as user data; operator< hands the view's sort column to
 * CompareArchiveRows. A value that does not parse compares equal to anything.
 */
#include "viewers/archive/archiverow.h"

#include "core/archive/archivecolumns.h"

#include <QRegularExpression>
#include <optional>

namespace {

std::optional<qint64> integer(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

int sign(qint64 difference) {
    return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

int compareIntegers(const QString& first, const QString& second) {
    const auto a = integer(first);
    const auto b = integer(second);
    // If either cell is not a number, an empty cell for example, the rows compare equal and the
    // sort leaves them as they fall.
    return a && b ? sign(*a - *b) : 0;
}

// The attribute value in parentheses at the end of the cell.
QString attributeValue(const QString& cell) {
    // Matches a trailing "(32)" and yields "32"; a cell without one yields an empty string, which
    // integer rejects.
    static const QRegularExpression value("\\((\\d+)\\)$");
    const auto match = value.match(cell);
    return match.hasMatch() ? match.captured(1) : QString();
}

// By the entries' times: the cells show two-digit years, which put 1999 after 2005.
int compareTimes(const QVariant& first, const QVariant& second) {
    // A row with no stored time compares equal to any row.
    return first.isValid() && second.isValid() ? sign(first.toLongLong() - second.toLongLong()) : 0;
}

} // namespace

ArchiveRow::ArchiveRow(const lumetra::ArchiveEntry& entry, const QString& typeName) {
    const auto cells = lumetra::archiveRowCells(entry);
    for (int column = 0; column < ColumnCount; ++column)
        setText(column, QString::fromStdString(cells[std::size_t(column)]));
    // An empty typeName keeps the text archiveRowCells gave the column.
    if (!typeName.isEmpty())
        setText(FileType, typeName);
    // The full entry path is kept in the Filename column's user data, apart from its shown text.
    setData(Filename, Qt::UserRole, QString::fromStdString(entry.path));
    if (entry.modified)
        setData(DateTime, Qt::UserRole, qint64(*entry.modified));
    for (const int column : {Packed, Unpacked, FileOffset})
        setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
}

bool ArchiveRow::operator<(const QTreeWidgetItem& other) const {
    // A row not yet in a view compares by file name.
    const int column = treeWidget() ? treeWidget()->sortColumn() : Filename;
    return CompareArchiveRows(*this, other, column) < 0;
}

int CompareArchiveRows(const QTreeWidgetItem& row1, const QTreeWidgetItem& row2, int column) {
    const QString first = row1.text(column);
    const QString second = row2.text(column);
    switch (column) {
    case ArchiveRow::Packed:
    case ArchiveRow::Unpacked:
    case ArchiveRow::FileOffset:
        return compareIntegers(first, second);
    case ArchiveRow::Ratio:
        // The last character, such as the "%" in "45%", is dropped before parsing; for an empty
        // cell qMin gives 0 and nothing is removed.
        return compareIntegers(first.chopped(qMin<qsizetype>(1, first.size())),
                               second.chopped(qMin<qsizetype>(1, second.size())));
    case ArchiveRow::DateTime:
        return compareTimes(row1.data(column, Qt::UserRole), row2.data(column, Qt::UserRole));
    case ArchiveRow::Attr:
        return compareIntegers(attributeValue(first), attributeValue(second));
    default:
        return first.compare(second, Qt::CaseInsensitive);
    }
}

QStringList archiveColumnCaptions() {
    QStringList captions;
    for (const std::string_view title : lumetra::ArchiveColumnTitles)
        captions << QString::fromLatin1(title.data(), qsizetype(title.size()));
    return captions;
}
