// A search answer that breaks on its way (a framing error, a body cut short, a redirect that
// leads nowhere) is a failure of the declension service, never a page: read as a page it had
// no table, and the learner was told that the word has none.

#include "app_harness.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

class TestBrokenAnswers : public QObject {
    Q_OBJECT
private slots:
    void a_broken_search_answer_is_a_failure_of_the_declension_service_data();
    void a_broken_search_answer_is_a_failure_of_the_declension_service();
};

void TestBrokenAnswers::a_broken_search_answer_is_a_failure_of_the_declension_service_data()
{
    QTest::addColumn<QByteArray>("head");  // the answer's headers after its status line
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("missing");   // bytes promised and never sent (the connection closes)
    QTest::addColumn<QString>("details");  // part of the English description
    const QByteArray page = "<html><body><p>no table</p></body></html>";
    const QByteArray chunked = "Transfer-Encoding: chunked";
    QTest::newRow("a chunk size «zz»") << chunked << 200 << "zz\r\n" + page + "\r\n0\r\n\r\n"
                                       << qint64(0) << "the answer has no body";
    QTest::newRow("a chunk size «-10»") << chunked << 200 << "-10\r\n" + page + "\r\n0\r\n\r\n"
                                        << qint64(0) << "the answer has no body";
    QTest::newRow("a chunked body cut before its last chunk")
        << chunked << 200 << QByteArray::number(page.size(), 16) + "\r\n" + page + "\r\n"
        << qint64(1) << "";
    QTest::newRow("a body cut short of its Content-Length") << QByteArray() << 200 << page << qint64(4096) << "";
    QTest::newRow("a 302 with an empty Location")
        << QByteArray("Location: ") << 302 << page << qint64(0) << "is a redirect without a Location";
    QTest::newRow("a 301 without a Location")
        << QByteArray() << 301 << page << qint64(0) << "is a redirect without a Location";
}

void TestBrokenAnswers::a_broken_search_answer_is_a_failure_of_the_declension_service()
{
    QFETCH(QByteArray, head);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(qint64, missing);
    QFETCH(QString, details);

    AppHarness app(3000);
    app.look_up(QStringLiteral("книги"));
    QVERIFY(app.view_lines().size() > 3);
    QVERIFY(app.take_dialogs().isEmpty());

    app.declension.set_override([&](const LoggedRequest &request) -> std::optional<HttpReply> {
        if (request.method != "POST")
            return std::nullopt;
        HttpReply reply = HttpReply::html(body, status);
        if (!head.isEmpty()) {
            const qsizetype colon = head.indexOf(':');
            reply.headers.emplaceBack(head.left(colon), head.mid(colon + 1).trimmed());
        }
        reply.missing_bytes = missing;
        return reply;
    });
    app.look_up(QStringLiteral("добрий"));

    QCOMPARE(app.dialogs.shown.size(), 1);
    const RecordedDialogs::Shown shown = app.dialogs.shown[0];
    QCOMPARE(shown.kind, ui::DialogKind::Error);
    QCOMPARE(shown.title, QStringLiteral("エラー"));
    QVERIFY2(shown.message.startsWith(QStringLiteral("取得に失敗しました: 「変化表辞書」")), qPrintable(shown.message));
    QVERIFY2(!shown.message.contains(QStringLiteral("変化表が見つかりませんでした")), qPrintable(shown.message));
    QVERIFY2(shown.details.contains(details), qPrintable(shown.details));
    QVERIFY2(shown.details.contains(app.declension.base().host()), qPrintable(shown.details));
    // The previous word's table is gone, as after any failure.
    QCOMPARE(app.view_lines(), QStringList{QString()});
}

QTEST_MAIN(TestBrokenAnswers)
#include "tst_broken_answers.moc"
