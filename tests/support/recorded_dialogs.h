#pragma once
// Dialogs that are recorded instead of shown, for tests of the window.

#include "ui/dialogs.h"

#include <QList>
#include <QString>

namespace velmora::testing {

using ui::DialogKind;

// Remembers what would have been shown; for tests. close_all() acts as if the user had
// closed every dialog shown so far.
class RecordedDialogs : public ui::Dialogs {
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

}  // namespace velmora::testing
