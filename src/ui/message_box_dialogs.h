#pragma once
// The window's dialogs: window-modal QMessageBoxes over the main window, opened with open(),
// never exec(). The message is plain text: it may quote what a server sent.

#include "ui/dialogs.h"

#include <QMessageBox>

class QWidget;

namespace velmora::ui {

// A plain-text message box over `parent`, never wider than it: the message cut to what fits
// the screen (the whole of it then first in the details), then `details`. Deleted when closed.
QMessageBox *make_message_box(DialogKind kind, const QString &title, const QString &message, const QString &details,
                              QWidget *parent);

class MessageBoxDialogs : public Dialogs {
    Q_OBJECT
public:
    explicit MessageBoxDialogs(QWidget *parent);
    void show(DialogKind kind, const QString &title, const QString &message,
              const QString &details = QString()) override;

private:
    QWidget *parent_;
};

}  // namespace velmora::ui
