#include "app/dialogs.h"

#include "app/outside_text.h"

#include <QMessageBox>

namespace velmora::app {

MessageBoxDialogs::MessageBoxDialogs(QWidget *parent) : parent_(parent) {}

void MessageBoxDialogs::show(DialogKind kind, const QString &title, const QString &message)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case DialogKind::Information: icon = QMessageBox::Information; break;
    case DialogKind::Warning: icon = QMessageBox::Warning; break;
    case DialogKind::Error: icon = QMessageBox::Critical; break;
    }
    // Cut to a size that fits the screen; a longer message is whole in the details.
    const DialogText text = dialog_text(message);
    auto *box = new QMessageBox(icon, title, text.shown, QMessageBox::Ok, parent_);
    if (!text.details.isEmpty())
        box->setDetailedText(text.details);
    box->setObjectName(QStringLiteral("message_box"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, &Dialogs::closed);
    // open(), not exec(): the caller's handler returns before the user answers.
    box->open();
}

}  // namespace velmora::app
