#pragma once
// Every modal message of the program goes through Dialogs, so tests can record them
// instead of showing them
// (tests/support/recorded_dialogs.h).
//
// show() never blocks: a dialog is opened and show() returns at once, so the handler that
// found the failure finishes (and lets go of its reply, job or file) before the user can
// answer. Nothing runs on under a nested event loop of a dialog. The window's own dialogs
// are MessageBoxDialogs (message_box_dialogs.h).

#include <QObject>
#include <QString>

namespace velmora::ui {

enum class DialogKind { Information, Warning, Error };

class Dialogs : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // `details`, when given, is shown on request below the message (the English description
    // of a failure, say).
    virtual void show(DialogKind kind, const QString &title, const QString &message,
                      const QString &details = QString()) = 0;

signals:
    // A dialog that show() opened has been closed by the user.
    void closed();
};

}  // namespace velmora::ui
