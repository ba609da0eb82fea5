// The application object: the program's identity and icon, a failure that escapes an event
// handler (it ends that handler only: it is written to standard error and the event loop goes
// on), and a termination signal, which ends the event loop with status 0.

#include "app/velmora_application.h"
#include "app_harness.h"
#include "patience.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

class TestVelmoraApplication : public QObject {
    Q_OBJECT
private slots:
    void identity_matches_the_desktop_entry_and_the_metainfo();
    void main_window_carries_the_icon_in_three_sizes();
    void failure_in_a_handler_goes_to_stderr_and_the_loop_goes_on();
    void termination_signal_ends_the_loop_with_status_0_data();
    void termination_signal_ends_the_loop_with_status_0();
};

// The component id and the version of the (only) release entry of a metainfo file.
struct MetainfoIdentity {
    QString id;
    QString release;
    QString error;
};

static MetainfoIdentity read_metainfo(const QString &path)
{
    MetainfoIdentity found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, {}, file.errorString()};
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"id")
            found.id = xml.readElementText();
        else if (xml.name() == u"release")
            found.release = xml.attributes().value(QLatin1String("version")).toString();
    }
    if (xml.hasError())
        found.error = xml.errorString();
    return found;
}

void TestVelmoraApplication::identity_matches_the_desktop_entry_and_the_metainfo()
{
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("velmora-declension"));

    // Docks look for "<desktop file name>.desktop": it must be the installed entry's name.
    const QFileInfo desktop_entry(QStringLiteral(VELMORA_DESKTOP_FILE));
    QVERIFY2(desktop_entry.exists(), VELMORA_DESKTOP_FILE);
    QCOMPARE(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"), desktop_entry.fileName());

    const MetainfoIdentity metainfo = read_metainfo(QStringLiteral(VELMORA_METAINFO_FILE));
    QVERIFY2(metainfo.error.isEmpty(), qPrintable(metainfo.error));
    QCOMPARE(metainfo.id, QGuiApplication::desktopFileName());
    QVERIFY(!metainfo.release.isEmpty());
    QCOMPARE(QCoreApplication::applicationVersion(), metainfo.release);
}

void TestVelmoraApplication::main_window_carries_the_icon_in_three_sizes()
{
    // The application sets its icon right after the first frame of its first window: once
    // the event loop has run on, the window carries it.
    velmora::testing::AppHarness harness(2000, false);
    QTRY_VERIFY_WITH_TIMEOUT(!harness.window->windowIcon().isNull(), velmora::testing::PATIENCE_MS);
    const QIcon icon = harness.window->windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const int size : {48, 128, 256}) {
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QStringLiteral("no %1 px icon").arg(size)));
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        // Drawn, not empty: the middle of the icon is opaque.
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
    }
}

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
    QTRY_VERIFY_WITH_TIMEOUT(later_ran, velmora::testing::PATIENCE_MS);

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
    QTest::newRow("SIGHUP: the session ended") << SIGHUP;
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
    // The tests raise SIGTERM, SIGINT and SIGHUP for the application's own handler; Qt Test's crash
    // handler would take them over (it does under AddressSanitizer, whose sigaction shows Qt
    // Test the default action).
    QStringList arguments = QCoreApplication::arguments();
    arguments << QStringLiteral("-nocrashhandler");
    return QTest::qExec(&test, arguments);
}

#include "tst_velmora_application.moc"
