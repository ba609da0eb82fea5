/*
 * Starts the application with its identity and icon, and guards its event loop. A termination
 * signal becomes an exit with code 0, and an exception escaping an event handler is logged in
 * notify, after which the loop goes on.
 */
#include "app/velmora_application.h"

#include "app/app_identity.h"

#include <QIcon>
#include <QString>
#include "app/termination_signals.h"

#include <cstdio>
#include <exception>

namespace velmora::app {

VelmoraApplication::VelmoraApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    auto *termination = new TerminationSignals(this);
    connect(termination, &TerminationSignals::received, this, [] { QCoreApplication::exit(0); });
    setApplicationName(QString::fromUtf8(APP_NAME));
    setApplicationVersion(QString::fromUtf8(APP_VERSION));
    // Docks and Wayland compositors match the windows to the desktop entry by this name.
    setDesktopFileName(QString::fromUtf8(APP_ID));
    setWindowIcon(application_icon());
}

QIcon VelmoraApplication::application_icon()
{
    QIcon icon;
    // The first arg() fills both %1 places, the second %2: size 48 looks in :/icons/48x48/.
    for (const int size : {48, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/%2.png").arg(size).arg(QString::fromUtf8(APP_ID)),
                     QSize(size, size));
    return icon;
}

bool VelmoraApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "velmora-declension: unhandled failure in an event handler: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "velmora-declension: unhandled failure in an event handler\n");
    }
    std::fflush(stderr);
    // False reports the event as unhandled; the exception must not travel on through Qt's own
    // code.
    return false;
}

}  // namespace velmora::app
