#include "ui/table_view.h"

#include "ui/clipboard_watch.h"

#include "table/column_fit.h"
#include "table/ruler_geometry.h"
#include "text/unicode_text.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QtMath>
#include <memory>

namespace velmora::ui {

namespace {

constexpr int COPY_STATUS_CLEAR_MS = 1200;

QTextCharFormat header_format()
{
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    return format;
}

QTextCharFormat cell_format(table::CellStyle style)
{
    QTextCharFormat format;
    switch (style) {
    case table::CellStyle::Plain:
        break;
    case table::CellStyle::QueryMatch:
        format.setBackground(QColor(QStringLiteral("gold")));
        // Gold is light whatever the palette: the text on it is dark in dark palettes too.
        format.setForeground(QColor(QStringLiteral("black")));
        break;
    }
    return format;
}

qsizetype code_point_count(QStringView s)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i, ++n) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
    }
    return n;
}

// The stop for the index-th tab of a line. Lines with more tabs than stops continue at the
// spacing of the last two stops.
qreal stop_for(const QList<int> &stops, qsizetype index)
{
    if (stops.isEmpty())
        return 0;
    if (index < stops.size())
        return stops[index];
    const qreal last = stops.last();
    const qreal step = stops.size() >= 2 ? last - stops[stops.size() - 2] : last;
    return last + std::max<qreal>(step, 1) * qreal(index - stops.size() + 1);
}

}  // namespace

TableView::TableView(QWidget *parent) : QTextEdit(parent)
{
    setLineWrapMode(QTextEdit::NoWrap);
    // The table is to be read and copied from, not edited: selection, double-click copy and
    // keyboard scrolling stay; typing, Return and pasting do nothing here.
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // No caret: nothing can be typed here, and a blinking one says otherwise. The keyboard
    // still moves and extends the selection.
    setCursorWidth(0);
    setFont(QFont(QStringLiteral("Arial"), 16));
    setAcceptRichText(false);
    // Their shortcuts are only shown in the menu; keyPressEvent acts on Ctrl+C.
    copy_table_action_ = new QAction(this);
    connect(copy_table_action_, &QAction::triggered, this, &TableView::copy_table);
    copy_selection_action_ = new QAction(this);
    connect(copy_selection_action_, &QAction::triggered, this, &TableView::copy_selection);
    // Tab positions are measured from the left edge of the text area, so the text starts there.
    document()->setDocumentMargin(0);
    setViewportMargins(0, 0, 0, 0);
    // Only the program writes formats; an undo history of them would be noise.
    document()->setUndoRedoEnabled(false);
    connect(document(), &QTextDocument::contentsChange, this, &TableView::on_contents_change);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TableView::on_scrolled);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TableView::on_scrolled);
    apply_stops();
}

void TableView::on_contents_change(int, int removed, int added)
{
    if (applying_tabs_ || retab_pending_ || (removed == 0 && added == 0))
        return;
    retab_pending_ = true;
    QTimer::singleShot(0, this, [this] {
        retab_pending_ = false;
        apply_stops();
    });
}

void TableView::clear_view()
{
    clear();
    rows_.clear();
    widest_.clear();
    first_highlight_.reset();
    reveal_armed_ = false;
}

void TableView::add_row(const QStringList &cells, const QList<table::CellStyle> &styles, bool is_header)
{
    const QScopedValueRollback<bool> own_formatting(applying_tabs_, true);
    rows_.append(table::CopiedRow{cells, is_header});
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const int first_block = cursor.blockNumber();
    const QTextCharFormat plain;

    cursor.beginEditBlock();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const int start = cursor.position();
        cursor.insertText(cells[i], plain);
        const int end = cursor.position();
        const table::CellStyle style = styles.value(i, table::CellStyle::Plain);
        if (style != table::CellStyle::Plain && end > start) {
            QTextCursor range(document());
            range.setPosition(start);
            range.setPosition(end, QTextCursor::KeepAnchor);
            range.mergeCharFormat(cell_format(style));
            if (!first_highlight_ && style == table::CellStyle::QueryMatch)
                first_highlight_ = std::pair{start, end};
        }
        if (i + 1 < cells.size())
            cursor.insertText(QStringLiteral("\t"), plain);
    }
    cursor.insertText(QStringLiteral("\n"), plain);

    if (is_header) {
        QTextCursor range(document()->findBlockByNumber(first_block));
        range.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        range.mergeCharFormat(header_format());
    }

    // A cell holding a line break splits the row over several lines; each gets its stops.
    for (QTextBlock b = document()->findBlockByNumber(first_block); b.isValid(); b = b.next())
        apply_tabs_to_block(b);
    cursor.endEditBlock();
}

void TableView::apply_stops()
{
    const QScopedValueRollback<bool> own_formatting(applying_tabs_, true);
    QTextCursor batch(document());
    batch.beginEditBlock();
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        apply_tabs_to_block(b);
    batch.endEditBlock();
}

void TableView::apply_tabs_to_block(const QTextBlock &block)
{
    const QList<QTextOption::Tab> tabs = tab_positions_for(block);
    if (block.blockFormat().tabPositions() == tabs)
        return;
    QTextBlockFormat format;
    format.setTabPositions(tabs);
    QTextCursor cursor(block);
    cursor.mergeBlockFormat(format);
}

TableView::LineMeasure TableView::measure_line(const QTextBlock &block) const
{
    // Walk the line's fragments in their own fonts (bold on header lines), measuring the
    // text between tabs.
    QPaintDevice *device = document()->documentLayout()->paintDevice();
    const QFont base = document()->defaultFont();
    LineMeasure measure;
    double width = 0;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QFont font = fragment.charFormat().font().resolve(base);
        const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
        const QString text = fragment.text();
        qsizetype from = 0;
        while (true) {
            const qsizetype tab = text.indexOf(u'\t', from);
            const QStringView piece = QStringView(text).mid(from, (tab < 0 ? text.size() : tab) - from);
            if (!piece.isEmpty())
                width += metrics.horizontalAdvance(piece.toString());
            if (tab < 0)
                break;
            measure.cell_widths.append(width);
            measure.tab_spaces.append(metrics.horizontalAdvance(u' '));
            width = 0;
            from = tab + 1;
        }
    }
    measure.cell_widths.append(width);
    return measure;
}

QList<QTextOption::Tab> TableView::tab_positions_for(const QTextBlock &block) const
{
    // Each tab goes to its own stop, or one space past the text before it when that text
    // already reaches the stop.
    const LineMeasure measure = measure_line(block);
    QList<QTextOption::Tab> tabs;
    qreal x = 0;
    for (qsizetype i = 0; i < measure.tab_spaces.size(); ++i) {
        x += measure.cell_widths[i];
        const qreal stop = stop_for(stops_, i);
        x = x < stop ? stop : x + measure.tab_spaces[i];
        tabs.append(QTextOption::Tab(x, QTextOption::LeftTab));
    }
    return tabs;
}

QList<double> TableView::widest_cells() const
{
    QList<double> widest;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const QList<double> widths = measure_line(b).cell_widths;
        if (widest.size() < widths.size())
            widest.resize(widths.size(), 0.0);
        for (qsizetype i = 0; i < widths.size(); ++i)
            widest[i] = std::max(widest[i], widths[i]);
    }
    return widest;
}

void TableView::fit_stops_to_columns()
{
    widest_ = widest_cells();
    const QList<int> fitted = table::stops_for_table(DEFAULT_STOPS, user_widths_, widest_);
    if (fitted == stops_)
        return;
    stops_ = fitted;
    apply_stops();
    emit stops_fitted();
}

void TableView::drag_stops(int idx, const QList<int> &stops)
{
    if (idx < 0 || idx >= stops.size())
        return;
    stops_ = stops;
    if (idx < user_widths_.size())
        user_widths_[idx] = stops_[idx] - (idx > 0 ? stops_[idx - 1] : 0);
    apply_stops();
}

void TableView::move_stop(int idx, int x) { drag_stops(idx, table::moved_stops(stops_, idx, x)); }

QList<int> TableView::column_room() const
{
    QList<int> room;
    for (const double width : widest_)
        room.append(qCeil(width) + table::COLUMN_GAP);
    return room;
}

void TableView::table_written()
{
    fit_stops_to_columns();
    reveal_armed_ = first_highlight_.has_value();
    reveal_first_highlight();
    // The window fits its size to the new table after this returns: show the cell again then.
    QTimer::singleShot(0, this, &TableView::reveal_if_armed);
}

void TableView::reveal_if_armed()
{
    if (reveal_armed_)
        reveal_first_highlight();
}

void TableView::on_scrolled()
{
    if (!revealing_ && !resizing_)
        reveal_armed_ = false;
}

void TableView::resizeEvent(QResizeEvent *event)
{
    {
        const QScopedValueRollback<bool> own_scrolling(resizing_, true);
        QTextEdit::resizeEvent(event);
    }
    reveal_if_armed();
}

std::optional<QRect> TableView::first_highlight_rect() const
{
    if (!first_highlight_)
        return std::nullopt;
    const int size = document()->characterCount() - 1;
    const auto [start, end] = *first_highlight_;
    if (end > size)
        return std::nullopt;  // edited away
    QTextCursor cursor(document());
    cursor.setPosition(start);
    const QRect from = cursorRect(cursor);
    cursor.setPosition(end);
    const QRect to = cursorRect(cursor);
    return from.united(to);
}

namespace {

// The scroll value that brings [low, high) into [0, extent) with the least movement; the
// start wins when the range does not fit.
int scrolled_to_show(int value, int low, int high, int extent)
{
    if (high - low > extent || low < 0)
        return value + low;
    if (high > extent)
        return value + high - extent;
    return value;
}

}  // namespace

void TableView::reveal_first_highlight()
{
    const std::optional<QRect> cell = first_highlight_rect();
    if (!cell)
        return;
    const QScopedValueRollback<bool> own_scrolling(revealing_, true);
    const QRect area = viewport()->rect();
    QScrollBar *vertical = verticalScrollBar();
    vertical->setValue(scrolled_to_show(vertical->value(), cell->top(), cell->bottom() + 1, area.height()));
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setValue(scrolled_to_show(horizontal->value(), cell->left(), cell->right() + 1, area.width()));
}

void TableView::adjust_table_height(int min_lines, int max_lines)
{
    // After n rows the view holds n lines and the empty last line: n + 2 lines in all
    // leaves one blank line below the table.
    const int total_lines = document()->blockCount();
    requested_lines_ = std::max(min_lines, std::min(max_lines, total_lines + 1));
    updateGeometry();
}

int TableView::height_of_lines(int lines) const
{
    // Lines holding glosses fall back to a CJK font and header lines are bold: a table's lines
    // are taller than the view font's line spacing, so they are measured as laid out.
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    qreal height = 0;
    int counted = 0;
    for (QTextBlock b = document()->begin(); b.isValid() && counted < lines; b = b.next(), ++counted)
        height += layout->blockBoundingRect(b).height();
    // Lines below the content are as high as the empty last line is laid out.
    qreal empty_line = layout->blockBoundingRect(document()->lastBlock()).height();
    if (empty_line <= 0)
        empty_line = QFontMetricsF(font()).lineSpacing();
    height += qreal(lines - counted) * empty_line;
    return qCeil(height);
}

QSize TableView::sizeHint() const
{
    QSize hint = QTextEdit::sizeHint();
    const QMargins vm = viewportMargins();
    const int text_height = height_of_lines(requested_lines_) + 2 * qRound(document()->documentMargin());
    hint.setHeight(text_height + 2 * frameWidth() + vm.top() + vm.bottom());
    // As wide as the table's longest line.
    const int table_width = qCeil(document()->idealWidth());
    hint.setWidth(std::max(hint.width(), table_width + 2 * frameWidth() + vm.left() + vm.right()));
    return hint;
}

void TableView::copy_cell_at_click(const QPoint &pos)
{
    QTextCursor cursor = cursorForPosition(pos);
    // cursorForPosition gives the nearest boundary between characters; the cell is decided
    // by the character under the pointer, so a pointer in the right half of a character
    // (a tab's blank stretch included) still counts as that character.
    if (cursor.positionInBlock() > 0 && pos.x() < cursorRect(cursor).x())
        cursor.movePosition(QTextCursor::PreviousCharacter);
    const QTextBlock block = cursor.block();
    const QString line_text = block.text();
    const qsizetype offset = code_point_count(QStringView(line_text).left(cursor.position() - block.position()));

    const QStringList parts = line_text.split(u'\t');
    qsizetype column_start = 0;
    qsizetype clicked_column = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const qsizetype part_length = code_point_count(parts[i]);
        if (column_start <= offset && offset <= column_start + part_length) {
            clicked_column = i;
            break;
        }
        column_start += part_length + 1;
    }
    const QString cell_text = text::trim_spaces(parts.value(clicked_column));
    if (cell_text.isEmpty())
        return;

    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        auto *copied = new QMimeData;
        copied->setText(cell_text);
        ClipboardWatch::mark_own_copy(*copied);  // not fed back into the entry
        clipboard->setMimeData(copied);          // the clipboard owns it
    }
    QCoreApplication::processEvents();
    emit cell_copied(cell_text);
    // Cleared after a fixed time, whatever the status line shows by then.
    QTimer::singleShot(COPY_STATUS_CLEAR_MS, this, &TableView::copy_status_expired);
}

QMimeData *TableView::createMimeDataFromSelection() const
{
    // Qt's own selection data lists a fixed set of formats and would hide the mark.
    const std::unique_ptr<QMimeData> selection(QTextEdit::createMimeDataFromSelection());
    auto *copied = new QMimeData;
    if (selection) {
        copied->setText(selection->text());
        if (selection->hasHtml())
            copied->setHtml(selection->html());
    }
    ClipboardWatch::mark_own_copy(*copied);
    return copied;
}

namespace {

void put_on_clipboard(const QString &text, const QString &html)
{
    auto *data = new QMimeData;
    data->setText(text);
    data->setHtml(html);
    ClipboardWatch::mark_own_copy(*data);  // not fed back into the entry
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(data);  // the clipboard owns it
    else
        delete data;
}

}  // namespace

void TableView::copy_table()
{
    if (rows_.isEmpty())
        return;
    put_on_clipboard(table::table_plain_text(heading_lines_, rows_), table::table_html(heading_lines_, rows_));
    emit table_copied();
    QTimer::singleShot(COPY_STATUS_CLEAR_MS, this, &TableView::copy_status_expired);
}

void TableView::copy_selection()
{
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection())
        return;
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    QStringList parts;
    QList<bool> headers;
    for (QTextBlock b = document()->findBlock(start); b.isValid() && b.position() <= end; b = b.next()) {
        const int from = std::max(start, b.position()) - b.position();
        const int to = std::min(end, b.position() + b.length() - 1) - b.position();
        parts.append(b.text().mid(from, std::max(0, to - from)));
        headers.append(rows_.value(b.blockNumber()).header);
    }
    const QList<table::CopiedRow> rows = table::selected_rows(parts, headers);
    if (rows.isEmpty())
        return;  // only line ends and tabs selected: nothing worth a copy
    const QString text = table::selection_plain_text(rows);
    put_on_clipboard(text, table::selection_html(rows));
    emit selection_copied(text);
    QTimer::singleShot(COPY_STATUS_CLEAR_MS, this, &TableView::copy_status_expired);
}

void TableView::copy_for_shortcut()
{
    if (textCursor().hasSelection())
        copy_selection();
    else
        copy_table();
}

void TableView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy_for_shortcut();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void TableView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu(event->pos());
    const bool selected = textCursor().hasSelection();
    copy_table_action_->setEnabled(!rows_.isEmpty());
    copy_selection_action_->setEnabled(selected);
    // Ctrl+C is listed once, beside what it would do now.
    copy_selection_action_->setShortcut(selected ? QKeySequence(QKeySequence::Copy) : QKeySequence());
    copy_table_action_->setShortcut(selected ? QKeySequence() : QKeySequence(QKeySequence::Copy));
    // The view's own copy takes the selection's text as it is, stray tabs and all: ours
    // stands in its place.
    QList<QAction *> standard = menu->actions();
    for (QAction *action : standard) {
        if (action->objectName() == QLatin1String("edit-copy")) {
            menu->insertAction(action, copy_selection_action_);
            menu->removeAction(action);
            break;
        }
    }
    standard = menu->actions();
    menu->insertAction(standard.value(0), copy_table_action_);
    if (!standard.isEmpty())
        menu->insertSeparator(standard.value(0));
    // The window's own items (keeping the table elsewhere) come after the copies.
    if (!context_actions_.isEmpty())
        menu->addSeparator();
    for (QAction *action : context_actions_)
        menu->addAction(action);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTextEdit::mouseDoubleClickEvent(event);  // keeps the word selection
    if (event->button() == Qt::LeftButton)
        copy_cell_at_click(event->position().toPoint());
}

}  // namespace velmora::ui
