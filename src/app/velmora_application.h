#pragma once
#include <QApplication>

namespace velmora::app {

// A failure that escapes an event handler ends that handler only: it is written to standard
// error and the event loop goes on. SIGTERM and SIGINT end the event loop with status 0, so
// the program closes its window and returns from main as if the window had been closed.
class VelmoraApplication : public QApplication {
    Q_OBJECT
public:
    VelmoraApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

}  // namespace velmora::app
