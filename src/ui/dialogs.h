#pragma once
// Every modal message of the program goes through Dialogs, so tests can record them
// instead of showing them.
//
// show() never blocks: a dialog is opened and show() returns at once, so the handler that
// found the failure finishes (and lets go of its reply, job or file) before the user can
// answer. Nothing runs on under a nested event loop of a dialog. The window's own dialogs
// are MessageBoxDialogs (message_box_dialogs.h).

#include <QList>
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

// Remembers what would have been shown; for tests. close_all() acts as if the user had
// closed every dialog shown so far.
class RecordedDialogs : public Dialogs {
    Q_OBJECT
public:
    struct Shown {
        DialogKind kind;
        QString title;
        QString message;
        QString details;
        bool operator==(const Shown &) const = default;
    };
    void show(DialogKind kind, const QString &title, const QString &message,
              const QString &details = QString()) override
    {
        shown.append({kind, title, message, details});
        ++open_count;
    }
    void close_all()
    {
        for (; open_count > 0; --open_count)
            emit closed();
    }
    QList<Shown> shown;
    int open_count = 0;
};

}  // namespace velmora::ui
