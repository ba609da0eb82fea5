#pragma once
// The window's dialogs: window-modal QMessageBoxes over the main window, opened with open(),
// never exec(). The message is plain text: it may quote what a server sent.

#include "ui/dialogs.h"

class QWidget;

namespace velmora::ui {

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
