#pragma once
// SIGTERM and SIGINT end the program the ordinary way: the signal handler only writes the
// signal's number into a socket pair, and the event loop, reading the other end, reports it
// with received(). The handlers are the process's while the object lives.

#include <QObject>

class QSocketNotifier;

namespace velmora::app {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Throws std::runtime_error with the system's reason when the handlers cannot be set up.
    // One instance per process at a time.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;  // the previous handlers return

signals:
    void received(int signal_number);

private:
    void read_signal();

    QSocketNotifier *notifier_ = nullptr;
};

}  // namespace velmora::app
