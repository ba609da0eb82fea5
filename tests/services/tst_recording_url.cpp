// Where a recording is fetched from: never in clear text.

#include "services/recording_url.h"

#include <QtTest>

using namespace velmora::services;

// Feeds recording_fetch_url() a table of addresses, each with a service root, and checks what
// comes back. Qt Test calls fetch_url() once for every row that fetch_url_data() adds, so a new
// case needs only a new row. The function's result holds either a QUrl to fetch or an HttpError,
// and the expected address in the row decides which of the two the test demands.
class TestRecordingUrl : public QObject {
    Q_OBJECT
private slots:
    void fetch_url_data();
    void fetch_url();
};

void TestRecordingUrl::fetch_url_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("fetched");  // empty: refused
    const QString root = QStringLiteral("https://slovnyk.ua/");
    QTest::newRow("https stays as it is") << "https://audio.example/a.mp3" << root << "https://audio.example/a.mp3";
    QTest::newRow("http on the service's own host goes over https")
        << "http://slovnyk.ua/audio/a.mp3" << root << "https://slovnyk.ua/audio/a.mp3";
    // The match has to begin at a dot: audio.slovnyk.ua ends in ".slovnyk.ua" and passes, while
    // evilslovnyk.ua further down ends only in "slovnyk.ua" and must not.
    QTest::newRow("http on a host below the service's goes over https")
        << "http://audio.slovnyk.ua/x/a.mp3?v=1" << root << "https://audio.slovnyk.ua/x/a.mp3?v=1";
    QTest::newRow("host names compare without case")
        << "http://Audio.SLOVNYK.ua/a.mp3" << root << "https://audio.slovnyk.ua/a.mp3";
    // If port 80 were carried over, https would be spoken to the plain http port.
    QTest::newRow("port 80 becomes the secure default")
        << "http://slovnyk.ua:80/a.mp3" << root << "https://slovnyk.ua/a.mp3";
    QTest::newRow("another port is kept") << "http://127.0.0.1:4433/a.mp3"
                                          << "https://127.0.0.1:4433/"
                                          << "https://127.0.0.1:4433/a.mp3";
    QTest::newRow("http elsewhere is refused") << "http://audio.example/a.mp3" << root << "";
    QTest::newRow("a host that only ends like the service's is refused") << "http://evilslovnyk.ua/a.mp3" << root << "";
    QTest::newRow("the service's name inside another host is refused")
        << "http://slovnyk.ua.evil.example/a.mp3" << root << "";
    QTest::newRow("another scheme is refused") << "ftp://slovnyk.ua/a.mp3" << root << "";
}

void TestRecordingUrl::fetch_url()
{
    QFETCH(QString, url);
    QFETCH(QString, root);
    QFETCH(QString, fetched);
    const auto result = recording_fetch_url(QUrl(url), QUrl(root));
    if (fetched.isEmpty()) {
        const auto *refused = std::get_if<HttpError>(&result);
        QVERIFY(refused);
        QCOMPARE(refused->kind(), HttpError::Kind::UnsupportedUrl);
        // Case is ignored because QUrl lowers the host's letters when it parses the address.
        QVERIFY2(refused->description().contains(url, Qt::CaseInsensitive), qPrintable(refused->description()));
    } else {
        QVERIFY(std::holds_alternative<QUrl>(result));
        // Compared as parsed addresses, not as text.
        QCOMPARE(std::get<QUrl>(result), QUrl(fetched));
    }
}

QTEST_GUILESS_MAIN(TestRecordingUrl)
#include "tst_recording_url.moc"
