/*
 * Copies new clipboard text from other programs into the entry while the watch is on. Clipboard
 * changes, activation of the application and switching the watch on all lead to check_clipboard,
 * which filters, cuts and trims the text and compares it with last_clipboard_.
 */
#include "ui/clipboard_watch.h"

#include "text/unicode_text.h"
#include "ui/button_look.h"
#include "ui/messages.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

namespace velmora::ui {

void ClipboardWatch::mark_own_copy(QMimeData &data) { data.setData(OWN_COPY_FORMAT, QByteArray("1")); }

ClipboardWatch::ClipboardWatch(QPushButton *button, QLineEdit *entry, QObject *parent)
    : QObject(parent), button_(button), entry_(entry)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &ClipboardWatch::check_clipboard);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            check_clipboard();
    });
}

void ClipboardWatch::toggle_clipboard()
{
    clipboard_on_ = !clipboard_on_;
    if (clipboard_on_) {
        button_->setText(messages::clipboard_on);
        set_button_look(button_, ButtonLook{QColor(QStringLiteral("lightgreen")), std::nullopt});
        // Takes text that was copied before the watch was switched on, since no change signal will
        // come for it.
        check_clipboard();
    } else {
        button_->setText(messages::clipboard_off);
        set_button_look(button_, ButtonLook{QColor(QStringLiteral("lightgray")), std::nullopt});
    }
}

void ClipboardWatch::check_clipboard()
{
    if (!clipboard_on_)
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard || clipboard->ownsClipboard())
        return;  // the program's own copy
    const QMimeData *data = clipboard->mimeData();
    if (!data || data->hasFormat(OWN_COPY_FORMAT) || !data->hasText())
        return;
    ++reads_;
    // Qt hands over the whole text; only its start is kept, and the rest is freed at once.
    QString text = data->text();
    if (text.size() > MAX_TAKEN_CHARS) {
        // Never between the halves of a surrogate pair.
        qsizetype end = MAX_TAKEN_CHARS;
        // If the unit at index 1023 is the first half of a pair, the cut moves to 1023, so the
        // entry gets no broken character.
        if (text.at(end - 1).isHighSurrogate())
            --end;
        text.truncate(end);
        text.squeeze();
    }
    text = text::trim_spaces(text);
    // The comparison uses the cut and trimmed text, so copying the same word again does not
    // overwrite what the user has since typed.
    if (!text.isEmpty() && text != last_clipboard_) {
        last_clipboard_ = text;
        entry_->setText(text);
    }
}

}  // namespace velmora::ui
