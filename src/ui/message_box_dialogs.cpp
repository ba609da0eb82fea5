#include "ui/message_box_dialogs.h"

#include "ui/outside_text.h"

#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>

namespace velmora::ui {

namespace {

// QMessageBox sizes itself (when shown, when its text or style changes) up to half the screen's
// width. Over a narrower window that is wider than the window: there its text is given less
// room and wraps, and the box is as wide as the window.
class FittedMessageBox : public QMessageBox {
public:
    FittedMessageBox(Icon icon, const QString &title, const QString &text, QWidget *parent)
        : QMessageBox(icon, title, text, QMessageBox::Ok, parent)
    { }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        fit_within_window();
    }
    void changeEvent(QEvent *event) override
    {
        QMessageBox::changeEvent(event);
        fit_within_window();
    }

private:
    void fit_within_window()
    {
        const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
        auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (fitting_ || !window || !label || (!narrowed_ && width() <= window->width()))
            return;
        fitting_ = true;
        // Sizing itself again, the box unwraps its text when it fits in half the screen.
        if (width() > window->width())
            label->setMaximumWidth(std::max(label->width() - (width() - window->width()), 80));
        narrowed_ = true;
        label->setWordWrap(true);
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        layout()->activate();
        const int fitted = std::min(width(), window->width());
        setFixedSize(fitted, layout()->totalHeightForWidth(fitted));
        fitting_ = false;
    }

    bool fitting_ = false;
    bool narrowed_ = false;
};

}  // namespace

MessageBoxDialogs::MessageBoxDialogs(QWidget *parent) : parent_(parent) { }

QMessageBox *make_message_box(DialogKind kind, const QString &title, const QString &message, const QString &details,
                              QWidget *parent)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case DialogKind::Information:
        icon = QMessageBox::Information;
        break;
    case DialogKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case DialogKind::Error:
        icon = QMessageBox::Critical;
        break;
    }
    // Cut to a size that fits the screen; a longer message is whole in the details.
    const DialogText text = dialog_text(message);
    auto *box = new FittedMessageBox(icon, title, text.shown, parent);
    box->setObjectName(QStringLiteral("message_box"));
    box->setTextFormat(Qt::PlainText);
    // The details (always plain text): the whole message when it was cut, then the failure's
    // own description.
    QStringList shown_details;
    if (!text.details.isEmpty())
        shown_details << text.details;
    if (!details.isEmpty())
        shown_details << details;
    if (!shown_details.isEmpty())
        box->setDetailedText(shown_details.join(QStringLiteral("\n\n")));
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

void MessageBoxDialogs::show(DialogKind kind, const QString &title, const QString &message, const QString &details)
{
    QMessageBox *box = make_message_box(kind, title, message, details, parent_);
    connect(box, &QMessageBox::finished, this, &Dialogs::closed);
    // open(), not exec(): the caller's handler returns before the user answers.
    box->open();
}

}  // namespace velmora::ui
