#pragma once
// The clipboard watch: while on, every new text copied anywhere on the desktop goes into the
// input field, ready for a lookup. It polls once a second and never starts a lookup itself.

#include <QObject>
#include <QString>
#include <QTimer>

class QLineEdit;
class QPushButton;

namespace velmora::ui {

class ClipboardWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int poll_interval_ms = 1000;

    // `button` is the window's clipboard button, `entry` the input field the texts go to.
    ClipboardWatch(QPushButton *button, QLineEdit *entry, QObject *parent = nullptr);

    void toggle_clipboard();
    void check_clipboard();

    bool clipboard_on() const { return clipboard_on_; }
    const QString &last_clipboard() const { return last_clipboard_; }
    bool poll_pending() const { return timer_.isActive(); }

private:
    QPushButton *button_;
    QLineEdit *entry_;
    bool clipboard_on_ = false;
    QString last_clipboard_;  // the last text taken into the entry, trimmed
    QTimer timer_;            // one timer: switching on again never starts a second chain of polls
};

}  // namespace velmora::ui
