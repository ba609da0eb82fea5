/*
 * Shows a message as a modal box over the parent widget and reports its end through the closed
 * signal. Control returns to the caller while the box is still open, so the box has to delete
 * itself.
 */
#include "app/message_box_dialogs.h"

#include <QMessageBox>

namespace velmora::app {

MessageBoxDialogs::MessageBoxDialogs(QWidget *parent) : parent_(parent) {}

void MessageBoxDialogs::show(DialogKind kind, const QString &title, const QString &message,
                             const QString &details)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case DialogKind::Information: icon = QMessageBox::Information; break;
    case DialogKind::Warning: icon = QMessageBox::Warning; break;
    case DialogKind::Error: icon = QMessageBox::Critical; break;
    }
    auto *box = new QMessageBox(icon, title, message, QMessageBox::Ok, parent_);
    box->setObjectName(QStringLiteral("message_box"));
    // By default Qt guesses the format, and a message with tags in it could be shown as rich text.
    box->setTextFormat(Qt::PlainText);
    if (!details.isEmpty())
        box->setDetailedText(details);  // always plain text
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, &Dialogs::closed);
    // open(), not exec(): the caller's handler returns before the user answers.
    box->open();
}

}  // namespace velmora::app
