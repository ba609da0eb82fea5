#pragma once
#include <QApplication>
#include <QIcon>

namespace velmora::app {

// The application object of the program. It names the program (name, version, desktop file
// name) and gives every window the program's icon, once the first window has painted its first
// frame: decoding the icon's three PNGs is no part of that frame, and they are decoded when a
// window takes the icon, not kept. A failure that escapes an event handler
// ends that handler only: it is written to standard error and the event loop goes on. SIGTERM,
// SIGINT and SIGHUP end the event loop with status 0, so the program closes its window and returns
// from main as if the window had been closed.
class VelmoraApplication : public QApplication {
    Q_OBJECT
public:
    VelmoraApplication(int &argc, char **argv);
    // The program's icon in its three sizes, read from the program's resources when drawn.
    static QIcon application_icon();
    bool notify(QObject *receiver, QEvent *event) override;

private:
    void set_icon_after_first_frame();
};

}  // namespace velmora::app
