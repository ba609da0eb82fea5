#include "ui/clipboard_watch.h"

#include "ui/button_look.h"
#include "ui/messages.h"
#include "text/unicode_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

namespace velmora::ui {

ClipboardWatch::ClipboardWatch(QPushButton *button, QLineEdit *entry, QObject *parent)
    : QObject(parent), button_(button), entry_(entry)
{
    timer_.setSingleShot(true);
    timer_.setInterval(poll_interval_ms);
    connect(&timer_, &QTimer::timeout, this, &ClipboardWatch::check_clipboard);
}

void ClipboardWatch::toggle_clipboard()
{
    clipboard_on_ = !clipboard_on_;
    if (clipboard_on_) {
        button_->setText(messages::clipboard_on);
        set_button_look(button_, ButtonLook{QColor(QStringLiteral("lightgreen")), std::nullopt});
        check_clipboard();
    } else {
        button_->setText(messages::clipboard_off);
        set_button_look(button_, ButtonLook{QColor(QStringLiteral("lightgray")), std::nullopt});
    }
}

void ClipboardWatch::check_clipboard()
{
    if (!clipboard_on_)
        return;  // no further poll: the chain ends here
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasText()) {
        const QString text = text::trim_spaces(data->text());
        if (!text.isEmpty() && text != last_clipboard_) {
            last_clipboard_ = text;
            entry_->setText(text);
        }
    }
    timer_.start();
}

}  // namespace velmora::ui
