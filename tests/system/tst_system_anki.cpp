// The shipped velmora-declension, unmodified, on a real X server (Xvfb) inside the namespace of
// with_fake_dictionaries.sh, with a fake AnkiConnect where the add-on listens, 127.0.0.1:8765,
// driven by its keyboard as a user would (xdotool): a lookup, «Anki に追加», the deck dialog's
// default taken with Return, and the card, with its recording, in the fake's collection.

#include "fake_anki_connect.h"
#include "system_world.h"
#include "x_display.h"

#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

using namespace velmora::testing;

class TestSystemAnki : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void a_card_goes_to_anki_from_the_keyboard();

private:
    FakeAnkiConnect anki_;
    XDisplay display_;
};

void TestSystemAnki::initTestCase()
{
    if (!SystemWorld::available())
        QFAIL("run me through tests/system/with_fake_dictionaries.sh (CTest does)");
    // The add-on's own address, which the shipped program's configuration names.
    QVERIFY(anki_.listen(8765));
    QVERIFY2(display_.start(QSize(1280, 800), XDisplay::Keyboard::Ukrainian), qPrintable(display_.error()));
}

void TestSystemAnki::a_card_goes_to_anki_from_the_keyboard()
{
    QProcess program;
    QVERIFY2(display_.start_program(program, QStringLiteral(VELMORA_PROGRAM), display_.environment()),
             qPrintable(display_.error()));
    auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(10'000);
    });
    QStringList windows;
    const QString main_window = display_.only_window(program.processId());
    QVERIFY2(!main_window.isEmpty(), "the program's window never showed");

    display_.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main_window});
    const QString search_post = QStringLiteral("lcorp.ulif.org.ua POST /dictua/");
    const int searches_before = SystemWorld::count_requests(search_post);
    display_.xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("картка")});
    display_.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_VERIFY_WITH_TIMEOUT(SystemWorld::count_requests(search_post) > searches_before, 60'000);

    // «Anki に追加» is enabled as the table is shown, together with the pronunciation button,
    // which turns light green then (картка's lemma has a recording). Pressed from the entry:
    // 取得, the clipboard button, 発音, Anki に追加.
    QTRY_VERIFY_WITH_TIMEOUT(shows_colour(display_.grab(main_window), qRgb(0x90, 0xee, 0x90), 100), 60'000);
    display_.xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                      QStringLiteral("Tab"), QStringLiteral("space")});
    QTRY_VERIFY2_WITH_TIMEOUT(!anki_.requests().isEmpty(), "the program never reached AnkiConnect at 127.0.0.1:8765",
                              60'000);

    // The run's first card: the deck dialog, its default (ウクライナ語) taken with Return.
    QTRY_VERIFY_WITH_TIMEOUT((windows = display_.visible_windows(program.processId())).size() == 2, 60'000);
    windows.removeAll(main_window);
    display_.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windows.first()});
    display_.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_COMPARE_WITH_TIMEOUT(anki_.notes.size(), 1, 60'000);
    QTRY_COMPARE_WITH_TIMEOUT(display_.visible_windows(program.processId()), QStringList{main_window}, 60'000);

    QCOMPARE(anki_.actions(),
             (QStringList{"version", "modelNames", "deckNames", "createDeck", "createModel",
                          "canAddNotesWithErrorDetail", "storeMediaFile", "addNote"}));
    const FakeAnkiConnect::Note &note = anki_.notes.first();
    QCOMPARE(note.deck, QStringLiteral("ウクライナ語"));
    QCOMPARE(note.model, QStringLiteral("Velmora 変化表"));
    QCOMPARE(note.fields.value(QStringLiteral("見出し語")), QStringLiteral("кни\u0301га"));
    QCOMPARE(note.fields.value(QStringLiteral("入力形")), QStringLiteral("картка"));
    QVERIFY(note.fields.value(QStringLiteral("変化表")).startsWith(QStringLiteral("<table")));
    QCOMPARE(note.fields.value(QStringLiteral("発音")), QStringLiteral("[sound:velmora_книга.mp3]"));
    QVERIFY(anki_.media.contains(QStringLiteral("velmora_книга.mp3")));
    // The recording came the recording's way: over https, from the lemma service's host.
    QCOMPARE(SystemWorld::count_requests(QStringLiteral("slovnyk.ua GET /audio/knyha.mp3")), 1);
    QCOMPARE(program.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestSystemAnki)
#include "tst_system_anki.moc"
