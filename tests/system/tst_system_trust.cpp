// Whom the shipped configuration (ServiceConfig::production()) trusts, inside the namespace
// of with_fake_dictionaries.sh, where the system's CA store also holds the test CA. Each row
// serves one certificate from a server of its own on 127.0.0.1 and asks for it by one of the
// dictionaries' host names, as the program does.

#include "https_server.h"
#include "system_world.h"

#include "job_wait.h"
#include "services/http_client.h"
#include "services/service_config.h"

#include <QSslConfiguration>
#include <QtTest>

using namespace velmora::services;

using namespace velmora::testing;

class TestSystemTrust : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void store_holds_the_test_ca_besides_the_usual_roots();
    void trust_data();
    void trust();
};

void TestSystemTrust::initTestCase()
{
    if (!SystemWorld::available())
        QFAIL("run me through tests/system/with_fake_dictionaries.sh (CTest does)");
}

void TestSystemTrust::store_holds_the_test_ca_besides_the_usual_roots()
{
    // Without this the rows below would test the namespace, not the client.
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    QVERIFY(system.contains(SystemWorld::certificate(QStringLiteral("ca"))));
    QVERIFY(!system.contains(SystemWorld::certificate(QStringLiteral("foreign-ca"))));
    QVERIFY2(system.size() > 1, "the store lost its usual roots");
}

void TestSystemTrust::trust_data()
{
    const ServiceConfig production = ServiceConfig::production();
    const QString lemma_host = production.lemma_service_base.host();
    const QString declension_host = production.declension_base.host();

    QTest::addColumn<bool>("foreign_ca_as_extra");  // the configuration adds foreign-ca.pem
    QTest::addColumn<QString>("certificate");       // what the server presents
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("refusal");  // "" if accepted, else part of the failure's description

    const QString wrong_host = QStringLiteral("The host name did not match");
    const QString untrusted = QStringLiteral("SSL handshake failed");
    QTest::newRow("production accepts the store's CA for the lemma host")
        << false << QStringLiteral("server") << lemma_host << QString();
    QTest::newRow("production accepts the store's CA for the declension host")
        << false << QStringLiteral("server") << declension_host << QString();
    QTest::newRow("production refuses a certificate for another host name")
        << false << QStringLiteral("wrong-host") << lemma_host << wrong_host;
    QTest::newRow("production refuses a CA outside the store")
        << false << QStringLiteral("foreign") << declension_host << untrusted;
    QTest::newRow("an extra CA is trusted besides the store")
        << true << QStringLiteral("foreign") << lemma_host << QString();
    QTest::newRow("an extra CA keeps the store's roots")
        << true << QStringLiteral("server") << declension_host << QString();
    QTest::newRow("an extra CA does not excuse another host name")
        << true << QStringLiteral("wrong-host") << lemma_host << wrong_host;
}

void TestSystemTrust::trust()
{
    QFETCH(bool, foreign_ca_as_extra);
    QFETCH(QString, certificate);
    QFETCH(QString, host);
    QFETCH(QString, refusal);

    HttpsServer server;
    server.use_certificate(SystemWorld::certificate(certificate), SystemWorld::key(certificate));
    server.set_handler([](const LoggedRequest &) { return HttpReply::plain(200, "trusted\n"); });
    QVERIFY(server.listen());

    ServiceConfig config = ServiceConfig::production();
    if (foreign_ca_as_extra)
        config.extra_ca = {SystemWorld::certificate(QStringLiteral("foreign-ca"))};
    HttpClient client(config);
    HttpRequest request;
    request.url.setScheme(QStringLiteral("https"));
    request.url.setHost(host);
    request.url.setPort(server.port());
    request.url.setPath(QStringLiteral("/"));

    const JobOutcome outcome = fetch(client, request);
    const QString failure = outcome.failure();
    if (refusal.isEmpty()) {
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(outcome.body(), QByteArray("trusted\n"));
        QCOMPARE(server.handshake_server_names(), QStringList{host});
    } else {
        QVERIFY2(failure.contains(refusal), qPrintable(QStringLiteral("failure: ") + failure));
        QCOMPARE(server.requests().size(), 0);  // nothing is sent over a connection it refused
    }
}

QTEST_GUILESS_MAIN(TestSystemTrust)
#include "tst_system_trust.moc"
