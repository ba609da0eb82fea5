// Preloaded (LD_PRELOAD) into a Qt Widgets program by bench_startup, so that the shipped program
// is measured as it is built: when the program's QApplication is made, an event filter starts
// watching for the first paint of a window; once that paint and everything the same event
// loop pass does with it are over, one line goes to standard error:
//   velmora-first-frame <CLOCK_MONOTONIC nanoseconds> <width>x<height>
// Never linked into the program.

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

long long monotonic_ns()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

class FirstFrameProbe : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!reported_ && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow()) {
            reported_ = true;
            // The window's children paint in the same pass, and the frame is flushed after it:
            // a zero timer fires once all of that is done.
            QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(static_cast<QWidget *>(watched))] {
                const long long at = monotonic_ns();
                const QSize size = window ? window->size() : QSize();
                char line[128];
                const int n = std::snprintf(line, sizeof line, "velmora-first-frame %lld %dx%d\n", at, size.width(),
                                            size.height());
                if (n > 0 && write(STDERR_FILENO, line, size_t(n)) < 0)
                    return;
                qApp->removeEventFilter(this);
            });
        }
        return false;
    }

private:
    bool reported_ = false;
};

void install_first_frame_probe() { qApp->installEventFilter(new FirstFrameProbe(qApp)); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_first_frame_probe)
