#include "app/velmora_application.h"

#include "app/termination_signals.h"

#include <cstdio>
#include <exception>

namespace velmora::app {

VelmoraApplication::VelmoraApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    auto *termination = new TerminationSignals(this);
    connect(termination, &TerminationSignals::received, this, [] { QCoreApplication::exit(0); });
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
    return false;
}

}  // namespace velmora::app
