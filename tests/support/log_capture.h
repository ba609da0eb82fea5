#pragma once
// The program's diagnostics as a test sees them: while a LogCapture lives, a message handler
// keeps every message of the program's own logging categories ("velmora.*") instead of
// printing it; messages of other categories go on to the handler before it.

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QtGlobal>

namespace velmora::testing {

class LogCapture {
public:
    struct Message {
        QtMsgType type;
        QString category;
        QString text;
    };

    LogCapture()
    {
        QMutexLocker lock(&mutex());
        Q_ASSERT(!current_);
        current_ = this;
        previous_ = qInstallMessageHandler(&handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        QMutexLocker lock(&mutex());
        current_ = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<Message> messages() const
    {
        QMutexLocker lock(&mutex());
        return messages_;
    }

private:
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        const QString category = QString::fromLatin1(context.category ? context.category : "default");
        QtMessageHandler previous = nullptr;
        {
            QMutexLocker lock(&mutex());
            if (current_ && category.startsWith(QStringLiteral("velmora."))) {
                current_->messages_.append({type, category, text});
                return;
            }
            previous = current_ ? current_->previous_ : nullptr;
        }
        if (previous)
            previous(type, context, text);
    }

    static inline LogCapture *current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
    QList<Message> messages_;
};

}  // namespace velmora::testing
