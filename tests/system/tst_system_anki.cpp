// The shipped velmora-declension, unmodified, on a real X server (Xvfb) inside the namespace of
// with_fake_dictionaries.sh, with a fake AnkiConnect where the add-on listens, 127.0.0.1:8765,
// driven by its keyboard as a user would (xdotool): a lookup, «Anki に追加», the deck dialog's
// default taken with Return, and the card, with its recording, in the fake's collection.

#include "fake_anki_connect.h"
#include "system_world.h"

#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

using namespace velmora::testing;

namespace {

QString run(const QString &program, const QStringList &arguments, const QString &display, bool *ok = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Waited for with the event loop running: the fake AnkiConnect answers from this thread.
    const bool finished = QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60'000);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

int count_requests(const QString &line)
{
    return int(SystemWorld::log(QStringLiteral("request")).count(line));
}

}  // namespace

class TestSystemAnki : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void a_card_goes_to_anki_from_the_keyboard();

private:
    QStringList visible_windows(qint64 pid) const;
    void xdotool(const QStringList &arguments);

    QProcess xvfb_;
    QString display_;
    FakeAnkiConnect anki_;
};

void TestSystemAnki::initTestCase()
{
    if (!SystemWorld::available())
        QFAIL("run me through tests/system/with_fake_dictionaries.sh (CTest does)");
    for (const char *tool : {"Xvfb", "xdotool", "setxkbmap"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(QLatin1String(tool))));
    // The add-on's own address, which the shipped program's configuration names.
    QVERIFY(anki_.listen(8765));
    xvfb_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    xvfb_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                                         QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                                         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY2(xvfb_.waitForStarted(10'000), qPrintable(xvfb_.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(xvfb_.canReadLine(), 60'000);
    display_ = QLatin1Char(':') + QString::fromLatin1(xvfb_.readLine()).trimmed();
    // A Ukrainian keyboard layout, as a learner types with, so that xdotool types the word with
    // the layout's own keys.
    bool ok = false;
    run(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("ua")}, display_, &ok);
    QVERIFY2(ok, "setxkbmap -layout ua failed (x11-xkb-utils, which Xvfb depends on)");
}

void TestSystemAnki::cleanupTestCase()
{
    xvfb_.terminate();
    xvfb_.waitForFinished(10'000);
}

QStringList TestSystemAnki::visible_windows(qint64 pid) const
{
    const QString ids = run(QStringLiteral("xdotool"),
                            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                             QString::number(pid)},
                            display_);
    return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestSystemAnki::xdotool(const QStringList &arguments)
{
    bool ok = false;
    run(QStringLiteral("xdotool"), arguments, display_, &ok);
    QVERIFY2(ok, qPrintable(QStringLiteral("xdotool ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(" failed")));
}

void TestSystemAnki::a_card_goes_to_anki_from_the_keyboard()
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VELMORA_PROGRAM), QStringList());
    QVERIFY2(program.waitForStarted(10'000), qPrintable(program.errorString()));
    auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(10'000);
    });
    QStringList windows;
    QTRY_VERIFY_WITH_TIMEOUT((windows = visible_windows(program.processId())).size() == 1, 60'000);
    const QString main_window = windows.first();

    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main_window});
    const QString search_post = QStringLiteral("lcorp.ulif.org.ua POST /dictua/");
    const int searches_before = count_requests(search_post);
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("картка")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_VERIFY_WITH_TIMEOUT(count_requests(search_post) > searches_before, 60'000);

    // «Anki に追加» is enabled once the table is shown, which nothing outside the program can
    // see: press it (from the entry: 取得, the clipboard button, 発音, Anki に追加), and if
    // nothing reached Anki, look the word up again from memory and press again, a little later
    // each time.
    for (int attempt = 1; attempt <= 5 && anki_.requests().isEmpty(); ++attempt) {
        if (attempt > 1) {
            xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main_window});
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("картка")});
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        }
        QTest::qWait(1000 * attempt);
        xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                 QStringLiteral("Tab"), QStringLiteral("space")});
        if (QTest::qWaitFor([&] { return !anki_.requests().isEmpty(); }, 5000))
            break;
    }
    QVERIFY2(!anki_.requests().isEmpty(), "the program never reached AnkiConnect at 127.0.0.1:8765");

    // The run's first card: the deck dialog, its default (ウクライナ語) taken with Return.
    QTRY_VERIFY_WITH_TIMEOUT((windows = visible_windows(program.processId())).size() == 2, 60'000);
    windows.removeAll(main_window);
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windows.first()});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_COMPARE_WITH_TIMEOUT(anki_.notes.size(), 1, 60'000);
    QTRY_COMPARE_WITH_TIMEOUT(visible_windows(program.processId()), QStringList{main_window}, 60'000);

    QCOMPARE(anki_.actions(),
             (QStringList{"version", "modelNames", "deckNames", "createDeck", "createModel", "canAddNotesWithErrorDetail",
                          "storeMediaFile", "addNote"}));
    const FakeAnkiConnect::Note &note = anki_.notes.first();
    QCOMPARE(note.deck, QStringLiteral("ウクライナ語"));
    QCOMPARE(note.model, QStringLiteral("Velmora 変化表"));
    QCOMPARE(note.fields.value(QStringLiteral("見出し語")), QStringLiteral("кни\u0301га"));
    QCOMPARE(note.fields.value(QStringLiteral("入力形")), QStringLiteral("картка"));
    QVERIFY(note.fields.value(QStringLiteral("変化表")).startsWith(QStringLiteral("<table")));
    QCOMPARE(note.fields.value(QStringLiteral("発音")), QStringLiteral("[sound:velmora_книга.mp3]"));
    QVERIFY(anki_.media.contains(QStringLiteral("velmora_книга.mp3")));
    // The recording came the recording's way: over https, from the lemma service's host.
    QCOMPARE(count_requests(QStringLiteral("slovnyk.ua GET /audio/knyha.mp3")), 1);
    QCOMPARE(program.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestSystemAnki)
#include "tst_system_anki.moc"
