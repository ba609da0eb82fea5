#include "ui/message_box_dialogs.h"

#include "ui/outside_text.h"

#include <QMessageBox>
#include <QStringList>

namespace velmora::ui {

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
    // Cut to a size that fits the screen; a longer message is whole in the details.
    const DialogText text = dialog_text(message);
    auto *box = new QMessageBox(icon, title, text.shown, QMessageBox::Ok, parent_);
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
    connect(box, &QMessageBox::finished, this, &Dialogs::closed);
    // open(), not exec(): the caller's handler returns before the user answers.
    box->open();
}

}  // namespace velmora::ui
