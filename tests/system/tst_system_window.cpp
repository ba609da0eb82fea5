// The window built from the shipped configuration (ServiceConfig::production(), as main.cpp
// takes it) looks words up end to end, inside the namespace of with_fake_dictionaries.sh
// where the dictionaries' real host names lead to the fake dictionaries. The window is driven
// as a user drives it: text into the entry, a click on 取得, then what the widgets show.

#include "system_world.h"

#include "recorded_dialogs.h"
#include "services/http_client.h"
#include "services/service_config.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {

struct Window {
    testing::RecordedDialogs dialogs;
    services::HttpClient http{services::ServiceConfig::production()};  // as main.cpp makes it
    ui::MainWindow window{http, &dialogs};

    Window()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the window was not exposed");
        // As a user who types a word a moment later finds them: the analyser loaded (the
        // system's Hunspell dictionary) and the form pages prepared ahead.
        if (!QTest::qWaitFor([&] { return window.guesser_loader().is_loaded(); }, 30'000))
            qWarning("the analyser did not load");
        if (!window.guesser_loader().guesser())
            qWarning("no Ukrainian Hunspell dictionary on this machine");
        if (!QTest::qWaitFor([&] { return window.controller().forms_settled(); }, 30'000))
            qWarning("the form pages were not prepared");
    }

    template <typename T>
    T *child(const char *name)
    {
        T *found = window.findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("the window has no %s", name);
        return found;
    }

    void look_up(const QString &word)
    {
        child<QLineEdit>("entry")->setText(word);
        click(child<QPushButton>("btn_fetch"));
    }

    // Clicks, then waits as a user does: until the window no longer shows the busy cursor
    // (lookups run in the background).
    void click(QWidget *button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return window.cursor().shape() != Qt::BusyCursor; }, 30'000))
            qWarning("the lookup did not end within 30 s");
    }

    QString status() { return child<QLabel>("status")->text(); }

    QStringList view_lines()
    {
        QStringList lines;
        for (QTextBlock block = child<QTextEdit>("text")->document()->begin(); block.isValid(); block = block.next())
            lines << block.text();
        return lines;
    }

    // The text runs drawn on a gold background: the highlighted cells.
    QStringList highlighted()
    {
        QStringList texts;
        for (QTextBlock block = child<QTextEdit>("text")->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (const QTextCharFormat format = it.fragment().charFormat();
                    format.background().style() != Qt::NoBrush && format.background().color() == QColor(u"gold"))
                    texts << it.fragment().text();
        return texts;
    }

    QStringList dialogs_shown()
    {
        QStringList shown;
        for (const auto &d : dialogs.shown)
            shown << d.title + u'|' + d.message;
        return shown;
    }
};

// The requests the fake received since `from`, as "HOST METHOD TARGET".
QStringList requests_since(qsizetype from) { return SystemWorld::log(QStringLiteral("request")).mid(from); }

}  // namespace

class TestSystemWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void inflected_word_shows_the_lemma_table();
    void register_choice_shows_the_other_entry();
};

void TestSystemWindow::initTestCase()
{
    if (!SystemWorld::available())
        QFAIL("run me through tests/system/with_fake_dictionaries.sh (CTest does)");
}

void TestSystemWindow::inflected_word_shows_the_lemma_table()
{
    Window w;
    const qsizetype before = SystemWorld::log(QStringLiteral("request")).size();
    w.look_up(QStringLiteral("книги"));

    QCOMPARE(w.dialogs_shown(), QStringList());
    QCOMPARE(w.status(), QStringLiteral("完了（原型: книга）"));
    const QStringList lines = w.view_lines();
    QVERIFY(lines.size() > 3);
    QCOMPARE(lines[0], QStringLiteral("\tоднина（単数）\tмножина（複数）\t\t"));
    QCOMPARE(lines[1], QStringLiteral("називний（主格）\tкни́га\tкни́ги\t\t"));
    QCOMPARE(w.highlighted(),
             (QStringList{QStringLiteral("кни́ги"), QStringLiteral("кни́ги"), QStringLiteral("кни́ги"),
                          QStringLiteral("кни́ги*")}));
    // Under the headword line, which forms of the word the input is.
    auto *forms = w.child<QLabel>("forms_line");
    QVERIFY(forms->isVisible());
    QCOMPARE(forms->text(), QStringLiteral("「книги」の形: 複数・主格 ／ 単数・生格 ／ 複数・対格 ／ 複数・呼格"));

    // Lemma search and search post, each to its real host name: the analyser's guess книга
    // is searched for together with the lemma search, in a session prepared ahead; then the
    // next form page is prepared. Only the order within one host is fixed.
    const services::ServiceConfig production = services::ServiceConfig::production();
    const QString lemma_host = production.lemma_service_base.host();
    const QString declension_host = production.declension_base.host();
    QVERIFY(w.window.guesser_loader().guesser());
    QTRY_COMPARE(requests_since(before).size(), 3);
    const QStringList requests = requests_since(before);
    const auto to = [&](const QString &host) {
        return requests.filter(QRegularExpression(QStringLiteral("^%1 ").arg(QRegularExpression::escape(host))));
    };
    QCOMPARE(to(lemma_host),
             QStringList{lemma_host + QStringLiteral(" GET /index.php?swrd=%D0%BA%D0%BD%D0%B8%D0%B3%D0%B8")});
    QCOMPARE(to(declension_host),
             (QStringList{declension_host + QStringLiteral(" POST /dictua/"),
                          declension_host + QStringLiteral(" GET /dictua/")}));
}

void TestSystemWindow::register_choice_shows_the_other_entry()
{
    Window w;
    w.look_up(QStringLiteral("замок"));
    QCOMPARE(w.dialogs_shown(), QStringList());
    QCOMPARE(w.status(), QStringLiteral("完了（原型: замок）"));
    const QStringList first_entry = w.view_lines();

    auto *picker = w.child<QFrame>("dictua_homonym_frame");
    QVERIFY(picker->isVisible());
    QList<QPushButton *> buttons;
    for (QPushButton *button : picker->findChildren<QPushButton *>())
        if (button->isVisible())
            buttons << button;
    QCOMPARE(buttons.size(), 2);

    const qsizetype before = SystemWorld::log(QStringLiteral("request")).size();
    w.click(buttons[1]);
    QCOMPARE(w.dialogs_shown(), QStringList());
    QCOMPARE(w.status(), QStringLiteral("完了（同音異義語 2）"));
    QVERIFY(w.view_lines() != first_entry);
    QCOMPARE(w.child<QLabel>("forms_line")->text(), QStringLiteral("「замок」の形: 単数・主格 ／ 単数・対格"));
    QCOMPARE(
        requests_since(before),
        QStringList{services::ServiceConfig::production().declension_base.host() + QStringLiteral(" POST /dictua/")});
}

QTEST_MAIN(TestSystemWindow)
#include "tst_system_window.moc"
