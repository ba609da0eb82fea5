// The shipped velmora-declension, unmodified, on the offscreen platform, inside the namespace
// of with_fake_dictionaries.sh: right after its first frame it opens TLS connections to both
// dictionaries' real host names (and asks only for the form pages it prepares), and SIGTERM,
// SIGINT and SIGHUP end it cleanly. At start it loads Qt's Japanese translations from Qt's own
// folder, so that Qt's buttons and menus speak Japanese (tests/ui/tst_japanese_texts reads them).

#include "system_world.h"

#include "services/service_config.h"

#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QtTest>

#include <csignal>

using namespace velmora::testing;

class TestSystemShippedProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void opens_both_connections_ahead_and_ends_on_sigterm();
    void ends_with_status_0_on_a_termination_signal_data();
    void ends_with_status_0_on_a_termination_signal();
    void loads_qt_japanese_translations();
};

void TestSystemShippedProgram::initTestCase()
{
    if (!SystemWorld::available())
        QFAIL("run me through tests/system/with_fake_dictionaries.sh (CTest does)");
}

void TestSystemShippedProgram::opens_both_connections_ahead_and_ends_on_sigterm()
{
    const velmora::services::ServiceConfig production = velmora::services::ServiceConfig::production();
    QStringList expected{production.lemma_service_base.host(), production.declension_base.host()};
    expected.sort();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELMORA_PROGRAM), QStringList());
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));

    const auto handshakes = [] {
        QStringList names = SystemWorld::log(QStringLiteral("handshake"));
        names.sort();
        return names;
    };
    QTRY_COMPARE_WITH_TIMEOUT(handshakes(), expected, 30000);
    // Nothing is asked of the lemma service; the declension service's form pages are prepared
    // for the first searches, one after the other over the one connection: two, since the
    // program loaded the system's Hunspell dictionary (one for the analyser's guess, one for
    // a wrong guess).
    const QString form_page = production.declension_base.host() + QStringLiteral(" GET /dictua/");
    QTRY_COMPARE_WITH_TIMEOUT(SystemWorld::log(QStringLiteral("request")), (QStringList{form_page, form_page}), 30000);
    QTest::qWait(500);
    QCOMPARE(SystemWorld::log(QStringLiteral("request")), (QStringList{form_page, form_page}));
    QCOMPARE(SystemWorld::log(QStringLiteral("handshake")).size(), 2);
    QCOMPARE(program.state(), QProcess::Running);

    program.terminate();  // SIGTERM
    QVERIFY2(program.waitForFinished(15000), "the program did not end on SIGTERM");
    const QByteArray output = program.readAllStandardOutput();
    const QByteArray errors = program.readAllStandardError();
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, errors.constData());
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(output, QByteArray());
    // No lookup, so not even the lemma search's diagnostic.
    QVERIFY2(!errors.contains("HTTP error"), errors.constData());
}

void TestSystemShippedProgram::ends_with_status_0_on_a_termination_signal_data()
{
    QTest::addColumn<int>("signal_number");
    QTest::newRow("SIGTERM: the system asks it to end") << SIGTERM;
    QTest::newRow("SIGINT: Ctrl+C in its terminal") << SIGINT;
    QTest::newRow("SIGHUP: the session or the terminal ended") << SIGHUP;
}

void TestSystemShippedProgram::ends_with_status_0_on_a_termination_signal()
{
    QFETCH(int, signal_number);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    const qsizetype handshakes_before = SystemWorld::log(QStringLiteral("handshake")).size();
    program.start(QStringLiteral(VELMORA_PROGRAM), QStringList());
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
    // Its handshakes come after its first frame: by then its handlers are in place.
    QTRY_VERIFY_WITH_TIMEOUT(SystemWorld::log(QStringLiteral("handshake")).size() >= handshakes_before + 2, 30000);

    QCOMPARE(::kill(pid_t(program.processId()), signal_number), 0);
    QVERIFY2(program.waitForFinished(15000), "the program did not end on the signal");
    const QByteArray errors = program.readAllStandardError();
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, errors.constData());
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

void TestSystemShippedProgram::loads_qt_japanese_translations()
{
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm");
    QVERIFY2(QFileInfo::exists(translations),
             qPrintable(translations + QStringLiteral(" is missing (qt6-translations-l10n)")));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));  // not a Japanese desktop
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELMORA_PROGRAM), QStringList());
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
    // Qt maps a translation file it has loaded for as long as it is installed.
    const auto mapped = [&] {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(translations.toUtf8());
    };
    QTRY_VERIFY_WITH_TIMEOUT(mapped(), 30000);
    program.terminate();
    QVERIFY2(program.waitForFinished(15000), "the program did not end on SIGTERM");
    const QByteArray errors = program.readAllStandardError();
    QVERIFY2(!errors.contains("translations"), errors.constData());
}

QTEST_GUILESS_MAIN(TestSystemShippedProgram)
#include "tst_system_shipped_program.moc"
