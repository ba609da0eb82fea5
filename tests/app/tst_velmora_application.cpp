// A failure that escapes an event handler ends that handler only: it is written to standard
// error and the event loop goes on. A termination signal ends the event loop with status 0.

#include "app/velmora_application.h"

#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

class TestVelmoraApplication : public QObject {
    Q_OBJECT
private slots:
    void failure_in_a_handler_goes_to_stderr_and_the_loop_goes_on();
    void termination_signal_ends_the_loop_with_status_0_data();
    void termination_signal_ends_the_loop_with_status_0();
};

void TestVelmoraApplication::failure_in_a_handler_goes_to_stderr_and_the_loop_goes_on()
{
    QTemporaryFile captured;
    QVERIFY(captured.open());
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(captured.handle(), STDERR_FILENO);

    QPushButton button(QStringLiteral("取得"));
    QObject::connect(&button, &QPushButton::clicked, [] { throw std::runtime_error("обробник зламався"); });
    bool later_ran = false;
    QTimer::singleShot(0, &button, [&] { button.click(); });
    QTimer::singleShot(20, &button, [&] { later_ran = true; });
    QTRY_VERIFY(later_ran);

    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    captured.seek(0);
    const QString text = QString::fromUtf8(captured.readAll());
    QVERIFY2(text.contains(QStringLiteral("обробник зламався")), qPrintable(text));
}

void TestVelmoraApplication::termination_signal_ends_the_loop_with_status_0_data()
{
    QTest::addColumn<int>("signal_number");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM again: the handler stays") << SIGTERM;
}

void TestVelmoraApplication::termination_signal_ends_the_loop_with_status_0()
{
    QFETCH(int, signal_number);
    QObject context;
    // The signal arrives while the loop waits for events, as it does in the program.
    QTimer::singleShot(10, &context, [signal_number] { ::raise(signal_number); });
    QTimer::singleShot(5000, &context, [] { QCoreApplication::exit(3); });  // the signal was lost
    QCOMPARE(QCoreApplication::exec(), 0);
}

int main(int argc, char **argv)
{
    velmora::app::VelmoraApplication app(argc, argv);
    TestVelmoraApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_velmora_application.moc"
