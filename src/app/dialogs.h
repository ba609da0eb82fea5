#pragma once
// Every modal message of the program goes through Dialogs, so tests can record them
// instead of showing them.

#include <QList>
#include <QString>

class QWidget;

namespace velmora::app {

enum class DialogKind { Information, Warning, Error };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void show(DialogKind kind, const QString &title, const QString &message) = 0;
};

// Modal QMessageBoxes over the main window.
class MessageBoxDialogs : public Dialogs {
public:
    explicit MessageBoxDialogs(QWidget *parent) : parent_(parent) {}
    void show(DialogKind kind, const QString &title, const QString &message) override;

private:
    QWidget *parent_;
};

// Remembers what would have been shown; for tests.
class RecordedDialogs : public Dialogs {
public:
    struct Shown {
        DialogKind kind;
        QString title;
        QString message;
        bool operator==(const Shown &) const = default;
    };
    void show(DialogKind kind, const QString &title, const QString &message) override
    {
        shown.append({kind, title, message});
    }
    QList<Shown> shown;
};

}  // namespace velmora::app
