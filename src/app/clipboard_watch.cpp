#include "app/clipboard_watch.h"

#include "app/button_look.h"
#include "app/main_window.h"
#include "app/messages.h"
#include "text/unicode_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

namespace velmora::app {

ClipboardWatch::ClipboardWatch(MainWindow &window)
    : window_(window)
{
    timer_.setSingleShot(true);
    timer_.setInterval(poll_interval_ms);
    connect(&timer_, &QTimer::timeout, this, &ClipboardWatch::check_clipboard);
}

void ClipboardWatch::toggle_clipboard()
{
    AppState &state = window_.state();
    state.clipboard_on = !state.clipboard_on;
    QPushButton *button = window_.btn_clipboard();
    if (state.clipboard_on) {
        button->setText(messages::clipboard_on);
        set_button_look(button, ButtonLook{QColor(QStringLiteral("lightgreen")), std::nullopt});
        check_clipboard();
    } else {
        button->setText(messages::clipboard_off);
        set_button_look(button, ButtonLook{QColor(QStringLiteral("lightgray")), std::nullopt});
    }
}

void ClipboardWatch::check_clipboard()
{
    AppState &state = window_.state();
    if (!state.clipboard_on)
        return;  // no further poll: the chain ends here
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasText()) {
        const QString text = text::trim_spaces(data->text());
        if (!text.isEmpty() && text != state.last_clipboard) {
            state.last_clipboard = text;
            window_.entry()->setText(text);
        }
    }
    timer_.start();
}

}  // namespace velmora::app
