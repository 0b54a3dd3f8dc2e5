#include "widgets/hexeditor.h"

#include "core/hex/hextext.h"
#include "loaders/localpath.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QVarLengthArray>
#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

constexpr int RowBytes = HexLayout::BytesPerRow;
constexpr int FontPixels = 13;
constexpr int GutterWidth = 70; // for eight offset digits
// Printing sizes are given for a 96 dpi screen: 15 px are 11.25 points. Margins in points.
constexpr qreal PrintFontPoints = 15 * 72.0 / 96.0;
constexpr qreal PrintMarginLeft = 20;
constexpr qreal PrintMarginTop = 15;
constexpr qreal PrintMarginRight = 25;
constexpr qreal PrintMarginBottom = 25;
// Scroll bars count in int: beyond this many rows a scroll step stands for several rows.
constexpr qint64 MaxScrollSteps = qint64{1} << 20;
// Hexadecimal text takes three times the bytes; larger selections are not copied.
constexpr qint64 MaxClipboardBytes = qint64{16} << 20;

const QColor SkyBlue(0x87, 0xCE, 0xEB);
const QColor Navy(0x00, 0x00, 0x80);
const QColor Maroon(0x80, 0x00, 0x00);
const QColor LightYellow(255, 255, 168);
const QColor Aqua(0x00, 0xFF, 0xFF);

// Courier New, or the fixed-pitch font the system gives for that name (its metric-compatible
// clones Liberation Mono or Nimbus Mono), else the system's fixed font.
QFont fixedFont() {
    QFont font(QStringLiteral("Courier New"));
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return font;
}

std::span<const std::uint8_t> bytesOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

int hexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

QChar shownCharacter(quint8 byte) {
    return byte >= 0x20 && byte < 0x7F ? QChar(byte) : QChar(u'.');
}

QString offsetText(qint64 offset, int digits) {
    return QStringLiteral("%1").arg(offset, digits, 16, QChar(u'0')).toUpper();
}

// Painting asks for these a thousand times a screen.
const QString& pairText(quint8 byte) {
    static const std::vector<QString> pairs = [] {
        std::vector<QString> texts;
        for (int value = 0; value < 256; ++value)
            texts.push_back(QStringLiteral("%1").arg(value, 2, 16, QChar(u'0')).toUpper());
        return texts;
    }();
    return pairs[byte];
}

} // namespace

HexEditor::HexEditor(QWidget* parent) : QAbstractScrollArea(parent), m_font(fixedFont()) {
    m_font.setPixelSize(FontPixels);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    // Always there, so that a row added by typing never reflows the view.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            &HexEditor::scrollBarAction);
    const QFontMetrics metrics(m_font);
    m_rowHeight = metrics.height() + 2;
    m_ascent = metrics.ascent() + 1;
    updateLayout();
    updateScrollBars();
}

lumetra::Status HexEditor::open(const QString& path) {
    lumetra::Result<lumetra::ByteDocument> document = lumetra::ByteDocument::open(localPath(path));
    if (!document)
        return document.error();
    showDocument(std::move(document).value());
    return lumetra::success();
}

void HexEditor::clear() {
    showDocument(lumetra::ByteDocument());
}

void HexEditor::showDocument(lumetra::ByteDocument document) {
    m_document = std::move(document);
    m_caret = m_anchor = 0;
    m_lowNibble = false;
    m_field = HexLayout::HexField;
    m_topRow = 0;
    m_pressOffset = -1;
    updateLayout();
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
    emit caretMoved(0);
    if (m_modified) {
        m_modified = false;
        emit modifiedChanged(false);
    }
}

lumetra::Status HexEditor::save() {
    if (m_document.path().empty())
        return lumetra::Error{ENOENT, "No file is open."};
    return saveTo(m_document.path());
}

lumetra::Status HexEditor::saveAs(const QString& path) {
    return saveTo(localPath(path));
}

lumetra::Status HexEditor::saveTo(std::filesystem::path path) {
    lumetra::Status saved = m_document.saveTo(std::move(path));
    if (saved)
        afterEdit(m_caret, m_lowNibble);
    return saved;
}

QString HexEditor::fileName() const {
    return fromLocalPath(m_document.path().native());
}

qint64 HexEditor::fileSize() const {
    return static_cast<qint64>(m_document.size());
}

bool HexEditor::isModified() const {
    return m_document.isModified();
}

QByteArray HexEditor::data(qint64 offset, qint64 count) const {
    if (offset < 0 || count <= 0 || offset >= fileSize())
        return {};
    QByteArray bytes(std::min(count, fileSize() - offset), Qt::Uninitialized);
    const std::size_t read = m_document.read(
        static_cast<std::uint64_t>(offset),
        {reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size())});
    bytes.truncate(static_cast<qsizetype>(read));
    return bytes;
}

qint64 HexEditor::selectionStart() const {
    return std::min(m_anchor, m_caret);
}

qint64 HexEditor::selectionLength() const {
    return std::abs(m_anchor - m_caret);
}

int HexEditor::offsetDigits() const {
    int digits = 8;
    while (digits < 16 && (m_document.size() >> (4 * digits)) != 0)
        ++digits;
    return digits;
}

void HexEditor::updateLayout() {
    const int charWidth = QFontMetrics(m_font).horizontalAdvance(u'0');
    m_layout = HexLayout(charWidth, GutterWidth + (offsetDigits() - 8) * charWidth);
}

// The row after the last full one holds the append position, so there is always one more.
qint64 HexEditor::rowCount() const {
    return static_cast<qint64>(m_document.size() / RowBytes) + 1;
}

int HexEditor::visibleRows() const {
    return std::max(1, (viewport()->height() - m_rowHeight) / m_rowHeight);
}

qint64 HexEditor::maxTopRow() const {
    return std::max<qint64>(0, rowCount() - visibleRows());
}

int HexEditor::scrollSteps() const {
    return static_cast<int>(std::min(maxTopRow(), MaxScrollSteps));
}

// Exact in integers: maxTop / steps * value plus the remainder's share, without overflow.
qint64 HexEditor::rowForScroll(int value) const {
    const qint64 steps = scrollSteps();
    if (steps == 0)
        return 0;
    const qint64 maxTop = maxTopRow();
    return maxTop / steps * value + maxTop % steps * value / steps;
}

int HexEditor::scrollForRow(qint64 row) const {
    const qint64 maxTop = maxTopRow();
    if (maxTop == 0)
        return 0;
    return static_cast<int>(static_cast<long double>(row) * scrollSteps() / maxTop);
}

void HexEditor::updateScrollBars() {
    const qint64 maxTop = maxTopRow();
    const int steps = scrollSteps();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, steps);
    vertical->setPageStep(maxTop <= steps ? visibleRows()
                                          : std::max<int>(1, visibleRows() * steps / maxTop));
    m_topRow = std::clamp<qint64>(m_topRow, 0, maxTop);
    vertical->setValue(scrollForRow(m_topRow));

    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, m_layout.width() - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(m_layout.charWidth());
}

// Steps and pages move whole rows even when one scroll bar step stands for many.
void HexEditor::scrollBarAction(int action) {
    qint64 rows = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        rows = 1;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        rows = -1;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        rows = visibleRows();
        break;
    case QAbstractSlider::SliderPageStepSub:
        rows = -visibleRows();
        break;
    default:
        return;
    }
    m_topRow = std::clamp<qint64>(m_topRow + rows, 0, maxTopRow());
    verticalScrollBar()->setSliderPosition(scrollForRow(m_topRow));
    viewport()->update();
}

// A scroll bar position that does not match the top row comes from the user dragging it.
void HexEditor::scrollContentsBy(int, int) {
    const int value = verticalScrollBar()->value();
    if (scrollForRow(m_topRow) != value)
        m_topRow = rowForScroll(value);
    viewport()->update();
}

void HexEditor::setTopRow(qint64 row) {
    m_topRow = std::clamp<qint64>(row, 0, maxTopRow());
    verticalScrollBar()->setValue(scrollForRow(m_topRow));
    viewport()->update();
}

void HexEditor::ensureCaretVisible() {
    const qint64 row = m_caret / RowBytes;
    if (row < m_topRow)
        setTopRow(row);
    else if (row >= m_topRow + visibleRows())
        setTopRow(row - visibleRows() + 1);

    const int column = static_cast<int>(m_caret % RowBytes);
    const int left =
        m_field == HexLayout::HexField ? m_layout.hexX(column) : m_layout.charX(column);
    const int right = left + 2 * m_layout.charWidth();
    QScrollBar* horizontal = horizontalScrollBar();
    if (left < horizontal->value())
        horizontal->setValue(left - m_layout.charWidth());
    else if (right > horizontal->value() + viewport()->width())
        horizontal->setValue(right - viewport()->width());
}

void HexEditor::setCaret(qint64 offset, bool extend, bool lowNibble) {
    offset = std::clamp<qint64>(offset, 0, fileSize());
    const bool moved = offset != m_caret;
    m_caret = offset;
    m_lowNibble = lowNibble && offset < fileSize();
    if (!extend)
        m_anchor = offset;
    ensureCaretVisible();
    viewport()->update();
    if (moved)
        emit caretMoved(offset);
}

void HexEditor::afterEdit(qint64 caret, bool lowNibble) {
    updateLayout();
    updateScrollBars();
    setCaret(caret, false, lowNibble);
    if (m_modified != isModified()) {
        m_modified = isModified();
        emit modifiedChanged(m_modified);
    }
}

bool HexEditor::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Tab switches between the fields instead of moving the focus on.
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    } else if (event->type() == QEvent::ShortcutOverride) {
        // While the editor has the focus its editing keys win over window shortcuts.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool plainText =
            !key->text().isEmpty() && key->text().at(0).isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plainText || key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
            key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Undo) ||
            key->matches(QKeySequence::Redo) || key->matches(QKeySequence::SelectAll) ||
            key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void HexEditor::keyPressEvent(QKeyEvent* event) {
    const QKeyCombination combination = event->keyCombination();
    if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::Cut))
        cut();
    else if (event->matches(QKeySequence::Paste))
        paste();
    else if (event->matches(QKeySequence::Undo))
        undo();
    else if (event->matches(QKeySequence::Redo) ||
             combination == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
             combination == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z))
        redo();
    else if (event->matches(QKeySequence::SelectAll))
        selectAll();
    else if (!moveByKey(event) && !typeKey(event))
        QAbstractScrollArea::keyPressEvent(event);
}

bool HexEditor::moveByKey(const QKeyEvent* event) {
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const qint64 size = fileSize();
    const qint64 rowStart = m_caret - m_caret % RowBytes;
    const qint64 page = qint64{visibleRows()} * RowBytes;
    qint64 target = m_caret;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        m_field = m_field == HexLayout::HexField ? HexLayout::CharField : HexLayout::HexField;
        m_lowNibble = false;
        ensureCaretVisible();
        viewport()->update();
        return true;
    case Qt::Key_Left:
        target = m_lowNibble && !extend ? m_caret : m_caret - 1;
        break;
    case Qt::Key_Right:
        target = m_caret + 1;
        break;
    case Qt::Key_Up:
        target = m_caret >= RowBytes ? m_caret - RowBytes : m_caret;
        break;
    case Qt::Key_Down:
        // From the row above the last, a shorter last row takes the caret to its end.
        if (m_caret + RowBytes <= size)
            target = m_caret + RowBytes;
        else if (m_caret / RowBytes < size / RowBytes)
            target = size;
        break;
    case Qt::Key_PageUp:
        setTopRow(m_topRow - visibleRows());
        target = m_caret >= page ? m_caret - page : m_caret % RowBytes;
        break;
    case Qt::Key_PageDown:
        setTopRow(m_topRow + visibleRows());
        target = std::min(m_caret + page, size);
        break;
    case Qt::Key_Home:
        target = control ? 0 : rowStart;
        break;
    case Qt::Key_End:
        target = control ? size : std::min(rowStart + RowBytes - 1, size);
        break;
    default:
        return false;
    }
    setCaret(target, extend);
    return true;
}

bool HexEditor::typeKey(const QKeyEvent* event) {
    if (event->text().isEmpty() ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QChar c = event->text().at(0);
    if (m_field == HexLayout::HexField) {
        const int value = hexDigitValue(c);
        if (value < 0)
            return false;
        typeHexDigit(value);
        return true;
    }
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() > 0xFF)
        return false;
    typeByte(static_cast<quint8>(c.unicode()));
    return true;
}

void HexEditor::typeHexDigit(int value) {
    const qint64 at = m_caret;
    const QByteArray old = data(at, 1);
    const quint8 byte = old.isEmpty() ? 0 : static_cast<quint8>(old[0]);
    if (!m_lowNibble) {
        const std::uint8_t typed = static_cast<std::uint8_t>(value << 4 | (byte & 0x0F));
        m_document.overwrite(static_cast<std::uint64_t>(at), {&typed, 1});
        afterEdit(at, true);
        return;
    }
    const std::uint8_t typed = static_cast<std::uint8_t>((byte & 0xF0) | value);
    if (!m_document.amendLastEdit(static_cast<std::uint64_t>(at), typed))
        m_document.overwrite(static_cast<std::uint64_t>(at), {&typed, 1});
    afterEdit(at + 1);
}

void HexEditor::typeByte(quint8 value) {
    const std::uint8_t typed = value;
    m_document.overwrite(static_cast<std::uint64_t>(m_caret), {&typed, 1});
    afterEdit(m_caret + 1);
}

bool HexEditor::copySelection() {
    const qint64 length = selectionLength();
    if (length == 0)
        return false;
    if (length > MaxClipboardBytes) {
        QApplication::beep();
        return false;
    }
    const QByteArray bytes = data(selectionStart(), length);
    // Part of a selection would pass for all of it; cutting would then lose the rest.
    if (bytes.size() < length) {
        QApplication::beep();
        return false;
    }
    QApplication::clipboard()->setText(
        QString::fromLatin1(lumetra::HexText::format(bytesOf(bytes))));
    return true;
}

void HexEditor::copy() {
    copySelection();
}

void HexEditor::cut() {
    const qint64 start = selectionStart();
    if (!copySelection())
        return;
    m_document.remove(static_cast<std::uint64_t>(start),
                      static_cast<std::uint64_t>(selectionLength()));
    afterEdit(start);
}

// Hexadecimal text gives its bytes; any other text is pasted as it is (UTF-8).
void HexEditor::paste() {
    const QByteArray text = QApplication::clipboard()->text().toUtf8();
    if (text.isEmpty())
        return;
    const std::optional<std::vector<std::uint8_t>> parsed =
        lumetra::HexText::parse(std::string_view(text.constData(), text.size()));
    const std::span<const std::uint8_t> bytes = parsed ? std::span(*parsed) : bytesOf(text);
    const qint64 start = selectionLength() > 0 ? selectionStart() : m_caret;
    if (selectionLength() > 0)
        m_document.replace(static_cast<std::uint64_t>(start),
                           static_cast<std::uint64_t>(selectionLength()), bytes);
    else
        m_document.overwrite(static_cast<std::uint64_t>(start), bytes);
    afterEdit(start + static_cast<qint64>(bytes.size()));
}

void HexEditor::undo() {
    if (const std::optional<std::uint64_t> offset = m_document.undo())
        afterEdit(static_cast<qint64>(*offset));
}

void HexEditor::redo() {
    if (const std::optional<std::uint64_t> offset = m_document.redo())
        afterEdit(static_cast<qint64>(*offset));
}

// The caret stays at the start so nothing scrolls.
void HexEditor::selectAll() {
    m_anchor = fileSize();
    setCaret(0, true);
}

qint64 HexEditor::offsetAt(QPoint position, HexLayout::Hit* hit) const {
    const HexLayout::Hit found = m_layout.hitTest(position.x() + horizontalScrollBar()->value());
    if (hit != nullptr)
        *hit = found;
    const qint64 row = m_topRow + std::max(0, position.y() - m_rowHeight) / m_rowHeight;
    return std::min(row * RowBytes + found.column, fileSize());
}

void HexEditor::mousePressEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    if (event->button() != Qt::LeftButton || position.y() < m_rowHeight) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    HexLayout::Hit hit;
    const qint64 offset = offsetAt(position, &hit);
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    m_field = hit.field;
    m_pressOffset = extend ? m_anchor : offset;
    setCaret(offset, extend, hit.field == HexLayout::HexField && hit.lowNibble && !extend);
}

// Dragging selects whole bytes from the one pressed to the one under the mouse, both included.
void HexEditor::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || m_pressOffset < 0)
        return;
    const QPoint position = event->position().toPoint();
    if (position.y() < m_rowHeight)
        setTopRow(m_topRow - 1);
    else if (position.y() >= viewport()->height())
        setTopRow(m_topRow + 1);
    const qint64 offset = offsetAt(position, nullptr);
    if (offset >= m_pressOffset) {
        m_anchor = m_pressOffset;
        setCaret(offset == m_pressOffset ? offset : offset + 1, true);
    } else {
        m_anchor = std::min(m_pressOffset + 1, fileSize());
        setCaret(offset, true);
    }
}

void HexEditor::mouseReleaseEvent(QMouseEvent* event) {
    m_pressOffset = -1;
    event->accept();
}

void HexEditor::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    m_wheelRemainder += delta;
    const int notches = m_wheelRemainder / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRemainder -= notches * QWheelEvent::DefaultDeltasPerStep;
    setTopRow(m_topRow - qint64{notches} * QApplication::wheelScrollLines());
    event->accept();
}

void HexEditor::focusInEvent(QFocusEvent* event) {
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void HexEditor::focusOutEvent(QFocusEvent* event) {
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

void HexEditor::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void HexEditor::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setFont(m_font);
    const QRect area = viewport()->rect();
    const QPalette& colors = palette();
    painter.fillRect(area, SkyBlue);
    painter.translate(-horizontalScrollBar()->value(), 0);

    // Only the rows on screen are read from the document.
    const int rows = (area.height() - m_rowHeight) / m_rowHeight + 1;
    const std::uint64_t first = static_cast<std::uint64_t>(m_topRow) * RowBytes;
    QVarLengthArray<std::uint8_t, 4096> bytes(qsizetype{rows} * RowBytes);
    QVarLengthArray<bool, 4096> changed(bytes.size());
    const std::size_t count = m_document.read(first, {bytes.data(), std::size_t(bytes.size())},
                                              {changed.data(), std::size_t(changed.size())});

    painter.fillRect(0, 0, m_layout.gutterWidth(), area.height(), colors.button());
    for (int i = 0; i < rows; ++i) {
        const qint64 row = m_topRow + i;
        if (row >= rowCount())
            break;
        const std::size_t start = std::size_t(i) * RowBytes;
        const int inRow =
            static_cast<int>(std::min<std::size_t>(RowBytes, count - std::min(count, start)));
        paintRow(painter, row, m_rowHeight * (i + 1), bytes.data() + start, changed.data() + start,
                 inRow);
    }

    // Ruler and grid over the rows.
    const int width = std::max(m_layout.width(), area.width() + horizontalScrollBar()->value());
    painter.fillRect(0, 0, width, m_rowHeight, colors.button());
    painter.setPen(Qt::black);
    for (int column = 0; column < RowBytes; ++column) {
        const QString digit = QString::number(column, 16).toUpper();
        painter.drawText(QRect(m_layout.hexX(column), 0, 2 * m_layout.charWidth(), m_rowHeight),
                         Qt::AlignCenter, digit);
        painter.drawText(QRect(m_layout.charX(column), 0, m_layout.charWidth(), m_rowHeight),
                         Qt::AlignCenter, digit);
    }
    painter.setPen(colors.color(QPalette::Button));
    for (int block = 1; block < RowBytes / HexLayout::BytesPerBlock; ++block)
        painter.drawLine(m_layout.blockLineX(block), m_rowHeight, m_layout.blockLineX(block),
                         area.height());
    painter.drawLine(m_layout.fieldLineX(), m_rowHeight, m_layout.fieldLineX(), area.height());
    for (int i = 1; i <= rows; ++i)
        painter.drawLine(m_layout.gutterWidth(), (i + 1) * m_rowHeight - 1, width,
                         (i + 1) * m_rowHeight - 1);

    paintCaret(painter);
}

void HexEditor::paintRow(QPainter& painter, qint64 row, int y, const quint8* bytes,
                         const bool* changed, int count) const {
    const QPalette& colors = palette();
    const qint64 offset = row * RowBytes;
    const int charWidth = m_layout.charWidth();
    const bool current = m_caret / RowBytes == row;
    if (current)
        painter.fillRect(0, y, m_layout.gutterWidth(), m_rowHeight, colors.dark());
    painter.setPen(current ? colors.color(QPalette::Light) : QColor(Qt::black));
    painter.drawText(QRect(0, y, m_layout.gutterWidth() - charWidth / 2, m_rowHeight),
                     Qt::AlignRight | Qt::AlignVCenter, offsetText(offset, offsetDigits()));

    const qint64 selectionFrom = selectionStart();
    const qint64 selectionTo = selectionFrom + selectionLength();
    for (int column = 0; column < count; ++column) {
        const bool selected = offset + column >= selectionFrom && offset + column < selectionTo;
        const QRect pair(m_layout.hexX(column), y, 2 * charWidth, m_rowHeight - 1);
        const QRect character(m_layout.charX(column), y, charWidth, m_rowHeight - 1);
        QColor text = Navy;
        if (selected) {
            painter.fillRect(pair, colors.highlight());
            painter.fillRect(character, colors.highlight());
            text = colors.color(QPalette::HighlightedText);
        } else if (changed[column]) {
            painter.fillRect(pair, LightYellow);
            painter.fillRect(character, LightYellow);
            text = Maroon;
        }
        painter.setPen(text);
        painter.drawText(pair.left(), y + m_ascent, pairText(bytes[column]));
        painter.drawText(character.left(), y + m_ascent, shownCharacter(bytes[column]));
    }
}

// A solid frame on the digit or character being typed into, a dotted one on the same byte in
// the other field.
void HexEditor::paintCaret(QPainter& painter) const {
    const qint64 row = m_caret / RowBytes;
    if (row < m_topRow || row > m_topRow + visibleRows())
        return;
    const int column = static_cast<int>(m_caret % RowBytes);
    const int y = m_rowHeight * static_cast<int>(row - m_topRow + 1);
    const int charWidth = m_layout.charWidth();
    const QRect pair(m_layout.hexX(column), y, 2 * charWidth, m_rowHeight - 2);
    const QRect character(m_layout.charX(column), y, charWidth, m_rowHeight - 2);
    QRect active = character;
    QRect other = pair;
    if (m_field == HexLayout::HexField) {
        active = pair.adjusted(m_lowNibble ? charWidth : 0, 0, m_lowNibble ? 0 : -charWidth, 0);
        other = character;
    }
    QPen pen(hasFocus() ? Navy : Aqua);
    pen.setWidth(2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(active);
    pen.setWidth(1);
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.drawRect(other);
}

bool HexEditor::print(QPrinter* printer) const {
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    QFont font = fixedFont();
    font.setPointSizeF(PrintFontPoints);
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(font, printer);
    const int charWidth = metrics.horizontalAdvance(u'0');
    const int lineHeight = metrics.height();
    const int digits = offsetDigits();
    const HexLayout layout(charWidth, (digits + 1) * charWidth);

    // Margins count from the paper's edge, the painter from the printable area's corner.
    const qreal dotsPerPoint = printer->resolution() / 72.0;
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    const QPointF origin = printer->pageRect(QPrinter::DevicePixel).topLeft() - paper.topLeft();
    const QRectF frame =
        QRectF(PrintMarginLeft * dotsPerPoint, PrintMarginTop * dotsPerPoint,
               paper.width() - (PrintMarginLeft + PrintMarginRight) * dotsPerPoint,
               paper.height() - (PrintMarginTop + PrintMarginBottom) * dotsPerPoint)
            .translated(-origin);
    const int left = qRound(frame.left());
    const int top = qRound(frame.top());
    const qint64 rowsPerPage = std::max(1, static_cast<int>(frame.height()) / lineHeight);
    const qint64 rows = (fileSize() + RowBytes - 1) / RowBytes;
    const qint64 pages = std::max<qint64>(1, (rows + rowsPerPage - 1) / rowsPerPage);
    const qint64 firstPage = printer->fromPage() > 0 ? printer->fromPage() - 1 : 0;
    const qint64 lastPage =
        printer->toPage() > 0 ? std::min<qint64>(printer->toPage(), pages) : pages;
    const qint64 selectionFrom = selectionStart();
    const qint64 selectionTo = selectionFrom + selectionLength();

    painter.setPen(Qt::black);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rowsPerPage) * RowBytes);
    for (qint64 page = firstPage; page < lastPage; ++page) {
        if (page > firstPage)
            printer->newPage();
        const qint64 pageStart = page * rowsPerPage * RowBytes;
        const std::size_t count = m_document.read(static_cast<std::uint64_t>(pageStart), bytes);
        for (std::size_t index = 0; index < count; ++index) {
            const qint64 offset = pageStart + static_cast<qint64>(index);
            const int column = static_cast<int>(index % RowBytes);
            const int baseline =
                top + static_cast<int>(index / RowBytes) * lineHeight + metrics.ascent();
            if (column == 0) {
                painter.setFont(font);
                painter.drawText(left, baseline, offsetText(offset, digits));
            }
            painter.setFont(offset >= selectionFrom && offset < selectionTo ? bold : font);
            painter.drawText(left + layout.hexX(column), baseline, pairText(bytes[index]));
            painter.drawText(left + layout.charX(column), baseline, shownCharacter(bytes[index]));
        }
    }
    return painter.end();
}
