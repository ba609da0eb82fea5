#pragma once
// The clipboard watch: while on, every new text copied anywhere on the desktop goes into the
// input field, ready for a lookup. It polls once a second and never starts a lookup itself.

#include <QObject>
#include <QTimer>

namespace velmora::app {

class MainWindow;

class ClipboardWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int poll_interval_ms = 1000;

    explicit ClipboardWatch(MainWindow &window);

    void toggle_clipboard();
    void check_clipboard();

    bool poll_pending() const { return timer_.isActive(); }

private:
    MainWindow &window_;
    QTimer timer_;  // one timer: switching on again never starts a second chain of polls
};

}  // namespace velmora::app
