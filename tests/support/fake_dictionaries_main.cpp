// velmora-fake-dictionaries: both fake dictionaries with the standard fixture words, for
// manual runs, the demo, the system tests and benchmarks.
//
// Without options each fake listens on its own random port of 127.0.0.1 with the test
// certificates; the program prints the two base URLs and the path of the test CA's PEM file.
//
// With --port, one server on 127.0.0.1:PORT plays both dictionaries under the production
// host names (ServiceConfig::production()), told apart by the Host header, and presents the
// certificate given by --cert/--key (with --chain, the intermediate certificates). It prints
// "listening on 127.0.0.1:PORT" when ready. --log FILE appends one line per completed TLS
// handshake ("handshake SNI", "-" without one) and per request ("request HOST METHOD TARGET"), each flushed.
// In that mode it also knows a few words that lead to failures (load_fault_words).
// Serves until killed. --print-hosts prints the two production host names, space-separated,
// and exits.

#include "fake_declension_service.h"
#include "fake_lemma_service.h"
#include "fixture_pages.h"
#include "test_pki.h"

#include "services/http_client.h"
#include "services/service_config.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QTextStream>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>
#include <memory>

using namespace velmora::testing;

namespace {

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "velmora-fake-dictionaries: %s\n", qPrintable(message));
    std::exit(1);
}

QByteArray read_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

QSslKey read_key(const QString &path)
{
    const QByteArray pem = read_file(path);
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
        const QSslKey key(pem, algorithm, QSsl::Pem);
        if (!key.isNull())
            return key;
    }
    fail(QStringLiteral("%1 holds no EC or RSA private key in PEM").arg(path));
}

// The host name of a Host header value, without a port.
QString host_of(const QByteArray &host_header)
{
    QByteArray host = host_header.trimmed().toLower();
    if (const qsizetype colon = host.lastIndexOf(':'); colon >= 0 && !host.endsWith(']'))
        host.truncate(colon);
    return QString::fromLatin1(host);
}

// Longer than any test waits.
constexpr int never_ms = 600'000;

// Words that the system tests type to meet a failure: recordings that cannot be played, a
// failing search, a page without a table. Cyrillic, as every input the window looks up.
void load_fault_words(FakeLemmaService &lemma, FakeDeclensionService &declension)
{
    const QByteArray recording("ID3\x03\x00 velmora test recording", 27);
    lemma.add_word(QStringLiteral("завеликий"), {QStringLiteral("КНИГА")}, QStringLiteral("/audio/oversized.mp3"));
    HttpReply oversized = HttpReply::html(recording, 200, "audio/mpeg");
    oversized.filler_bytes = velmora::services::MAX_RECORDING_BYTES;
    lemma.add_audio_reply(QStringLiteral("/audio/oversized.mp3"), oversized);

    lemma.add_word(QStringLiteral("несумісний"), {QStringLiteral("КНИГА")}, QStringLiteral("/audio/wrongtype.mp3"));
    lemma.add_audio_reply(QStringLiteral("/audio/wrongtype.mp3"), HttpReply::html("<html><body>Sign in</body></html>"));

    lemma.add_word(QStringLiteral("обірваний"), {QStringLiteral("КНИГА")}, QStringLiteral("/audio/cutshort.mp3"));
    HttpReply cut = HttpReply::html(recording, 200, "audio/mpeg");
    cut.missing_bytes = 4096;
    lemma.add_audio_reply(QStringLiteral("/audio/cutshort.mp3"), cut);

    // A recording that plays, 64 KiB: more than a full temporary folder takes.
    lemma.add_word(QStringLiteral("записаний"), {QStringLiteral("КНИГА")}, QStringLiteral("/audio/recorded.mp3"));
    lemma.add_audio(QStringLiteral("/audio/recorded.mp3"), recording + QByteArray(64 * 1024 - recording.size(), '\0'));

    lemma.add_word(QStringLiteral("безтабличний"), {QStringLiteral("ДУЖЕ")});
    lemma.add_word(QStringLiteral("гаразд"), {QStringLiteral("ДОБРИЙ")});
    // A word whose table and recording make a card for Anki (the recording of книга).
    lemma.add_word(QStringLiteral("картка"), {QStringLiteral("КНИГА")}, QStringLiteral("/audio/knyha.mp3"));

    // The search for the lemma «збій» fails on the server; the one for «застій» is never
    // answered, nor is the recording of «завислий» (for quitting while they are under way;
    // «безвідповідний», whose lemma search is never answered, is the server handler's).
    lemma.add_word(QStringLiteral("збійний"), {QStringLiteral("ЗБІЙ")});
    lemma.add_word(QStringLiteral("застійний"), {QStringLiteral("ЗАСТІЙ")});
    lemma.add_word(QStringLiteral("завислий"), {QStringLiteral("КНИГА")}, QStringLiteral("/audio/stallaudio.mp3"));
    lemma.add_audio(QStringLiteral("/audio/stallaudio.mp3"), recording, 200, never_ms);
    declension.set_override([](const LoggedRequest &request) -> std::optional<HttpReply> {
        if (request.method != "POST")
            return std::nullopt;
        const QUrlQuery form(QString::fromUtf8(QByteArray(request.body).replace('+', ' ')));
        for (const auto &[name, value] : form.queryItems(QUrl::FullyDecoded)) {
            if (value == QStringLiteral("збій"))
                return HttpReply::plain(500, "server error\n");
            if (value == QStringLiteral("застій")) {
                HttpReply reply = HttpReply::plain(200, "late\n");
                reply.stall_ms = never_ms;
                return reply;
            }
        }
        return std::nullopt;
    });
}

int serve_separately(QCoreApplication &app, FakeLemmaService &lemma, FakeDeclensionService &declension)
{
    const TestPki &pki = TestPki::instance();
    const QString ca_path = QDir::temp().filePath(
        QStringLiteral("velmora-fake-dictionaries-ca-%1.pem").arg(QCoreApplication::applicationPid()));
    QFile ca_file(ca_path);
    if (!ca_file.open(QIODevice::WriteOnly) || ca_file.write(pki.ca.toPem()) < 0)
        fail(QStringLiteral("cannot write %1").arg(ca_path));
    ca_file.close();

    QTextStream out(stdout);
    out << "lemma service base: " << lemma.base().toString() << '\n'
        << "lemma service root: " << lemma.root().toString() << '\n'
        << "declension service base: " << declension.base().toString() << '\n'
        << "CA certificate: " << ca_path << '\n';
    out.flush();
    return app.exec();
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Both fake dictionaries with the standard fixture words."));
    parser.addHelpOption();
    const QCommandLineOption port_option(
        QStringLiteral("port"), QStringLiteral("Play both dictionaries under their real host names on this port."),
        QStringLiteral("PORT"));
    const QCommandLineOption cert_option(
        QStringLiteral("cert"), QStringLiteral("Server certificate (PEM), with --port."), QStringLiteral("FILE"));
    const QCommandLineOption key_option(QStringLiteral("key"), QStringLiteral("Its private key (PEM), with --port."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption chain_option(QStringLiteral("chain"),
                                          QStringLiteral("Intermediate certificates (PEM), with --port."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption log_option(QStringLiteral("log"),
                                        QStringLiteral("Append handshakes and requests to this file, with --port."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption print_hosts_option(QStringLiteral("print-hosts"),
                                                QStringLiteral("Print the host names that --port plays, and exit."));
    parser.addOptions({port_option, cert_option, key_option, chain_option, log_option, print_hosts_option});
    parser.process(app);

    const auto production = velmora::services::ServiceConfig::production();
    const QString lemma_host = production.lemma_service_base.host();
    const QString declension_host = production.declension_base.host();
    if (parser.isSet(print_hosts_option)) {
        QTextStream(stdout) << lemma_host << ' ' << declension_host << '\n';
        return 0;
    }

    FakeLemmaService lemma;
    FakeDeclensionService declension;
    load_standard_fixtures(lemma);
    load_standard_fixtures(declension);

    if (!parser.isSet(port_option))
        return serve_separately(app, lemma, declension);
    load_fault_words(lemma, declension);

    bool port_ok = false;
    const uint port = parser.value(port_option).toUInt(&port_ok);
    if (!port_ok || port == 0 || port > 65535)
        fail(QStringLiteral("--port wants a number from 1 to 65535"));
    if (!parser.isSet(cert_option) || !parser.isSet(key_option))
        fail(QStringLiteral("--port needs --cert and --key"));
    const QSslCertificate cert(read_file(parser.value(cert_option)), QSsl::Pem);
    if (cert.isNull())
        fail(QStringLiteral("%1 holds no PEM certificate").arg(parser.value(cert_option)));
    const QList<QSslCertificate> chain = parser.isSet(chain_option)
        ? QSslCertificate::fromData(read_file(parser.value(chain_option)), QSsl::Pem)
        : QList<QSslCertificate>();

    std::unique_ptr<QFile> log;
    if (parser.isSet(log_option)) {
        log = std::make_unique<QFile>(parser.value(log_option));
        if (!log->open(QIODevice::WriteOnly | QIODevice::Append))
            fail(QStringLiteral("cannot write %1: %2").arg(log->fileName(), log->errorString()));
    }
    const auto write_log = [&log](const QByteArray &line) {
        if (log) {
            log->write(line + '\n');
            log->flush();
        }
    };

    HttpsServer server;
    server.use_certificate(cert, read_key(parser.value(key_option)), chain);
    server.set_handler([&](const LoggedRequest &request) {
        const QString host = host_of(request.header("Host"));
        if (host == lemma_host) {
            if (request.query == "swrd=" + QUrl::toPercentEncoding(QStringLiteral("безвідповідний"))) {
                HttpReply reply = HttpReply::plain(200, "late\n");
                reply.stall_ms = never_ms;
                return reply;
            }
            return lemma.answer(request);
        }
        if (host == declension_host)
            return declension.answer(request);
        return HttpReply::plain(421, "no such host here: " + host.toUtf8() + '\n');
    });
    QObject::connect(&server, &HttpsServer::handshake_completed, &app, [&](const QString &server_name) {
        write_log("handshake " + (server_name.isEmpty() ? QByteArray("-") : server_name.toUtf8()));
    });
    QObject::connect(&server, &HttpsServer::request_received, &app, [&](const LoggedRequest &request) {
        write_log("request " + host_of(request.header("Host")).toUtf8() + ' ' + request.method + ' ' + request.target);
    });
    if (!server.listen(quint16(port)))
        fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port));

    QTextStream out(stdout);
    out << "listening on 127.0.0.1:" << port << '\n';
    out.flush();
    return app.exec();
}
