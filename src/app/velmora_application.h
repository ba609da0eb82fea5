#pragma once
#include <QApplication>

namespace velmora::app {

// A failure that escapes an event handler ends that handler only: it is written to standard
// error and the event loop goes on.
class VelmoraApplication : public QApplication {
    Q_OBJECT
public:
    VelmoraApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

}  // namespace velmora::app
