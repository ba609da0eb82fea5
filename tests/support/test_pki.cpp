/*
 * Builds two short-lived certificate chains by driving the openssl program and hands them out as
 * one shared set of Qt objects. The first call of instance() runs generate(), which makes the CA,
 * then a server certificate signed by it, then a self-signed rogue one, and loads the results from
 * a temporary folder. The order matters: signing reads the CA's key from disk, and that key is
 * deleted once the loading is done. A failed step ends the process through qFatal, so callers
 * never receive a half-filled set.
 */
#include "test_pki.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

namespace velmora::testing {
namespace {

// Runs openssl with `args` in `dir`; stops the process with openssl's error output on failure.
void run_openssl(const QString &dir, const QStringList &args)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(QStringLiteral("openssl"), args);
    if (!process.waitForStarted(10000))
        qFatal("TestPki: cannot start openssl: %s", qPrintable(process.errorString()));
    // Closing the input gives openssl an end of file, so a command that reads its standard input
    // cannot sit there until the timeout.
    process.closeWriteChannel();
    // A timeout, a crash and a nonzero exit code count alike as failure. The exit code means
    // something only after a normal exit, so it is tested last.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qFatal("TestPki: openssl %s failed:\n%s", qPrintable(args.join(u' ')),
               process.readAllStandardError().constData());
    }
}

QByteArray read_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("TestPki: cannot read %s", qPrintable(path));
    return file.readAll();
}

QSslCertificate load_cert(const QString &path)
{
    const QSslCertificate cert(read_file(path), QSsl::Pem);
    if (cert.isNull())
        qFatal("TestPki: %s is not a certificate Qt can read", qPrintable(path));
    return cert;
}

QSslKey load_key(const QString &path)
{
    // The algorithm must agree with new_ec_key: Qt yields a null key when the PEM holds another
    // kind, so a change to RSA there needs a change here.
    const QSslKey key(read_file(path), QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        qFatal("TestPki: %s is not a key Qt can read", qPrintable(path));
    return key;
}

// The key is written without a passphrase because load_key passes none. These globals are built at
// start-up, so instance() must not be called from another file's static initialiser.
const QStringList new_ec_key = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-noenc")};
// The real services' host names too, for tests that reach the fakes by name through TunnelProxy.
const QString server_names = QStringLiteral(
    "subjectAltName=IP:127.0.0.1,DNS:localhost,DNS:slovnyk.ua,DNS:lcorp.ulif.org.ua,DNS:www.ulif.org.ua");

TestPki generate()
{
    // The folder lives as long as the process, so ca_pem_path stays valid.
    static QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("TestPki: cannot create a temporary folder: %s", qPrintable(dir.errorString()));
    const QString d = dir.path();

    run_openssl(d,
                QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + new_ec_key
                    + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                  QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("30"),
                                  QStringLiteral("-subj"), QStringLiteral("/CN=Velmora Test CA"),
                                  QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                  QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});

    run_openssl(d,
                QStringList{QStringLiteral("req")} + new_ec_key
                    + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                                  QStringLiteral("server.csr"), QStringLiteral("-subj"),
                                  QStringLiteral("/CN=localhost")});
    // The host names go in through this file at signing time, since "x509 -req" does not by
    // default carry extensions over from the request.
    QFile ext(d + QStringLiteral("/server.ext"));
    if (!ext.open(QIODevice::WriteOnly))
        qFatal("TestPki: cannot write server.ext");
    ext.write(server_names.toUtf8()
              + "\nbasicConstraints=CA:FALSE\n"
                "keyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
    // Closing flushes Qt's write buffer; the next openssl run reads the file and could otherwise
    // find it empty.
    ext.close();
    run_openssl(d,
                {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                 QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                 QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"),
                 QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-extfile"),
                 QStringLiteral("server.ext")});

    // Same subject and same names as the server certificate, so a client that refuses this one
    // does so for its missing trusted issuer and not for a wrong host name.
    run_openssl(d,
                QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + new_ec_key
                    + QStringList{QStringLiteral("-keyout"), QStringLiteral("rogue.key"), QStringLiteral("-out"),
                                  QStringLiteral("rogue.pem"), QStringLiteral("-days"), QStringLiteral("30"),
                                  QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                                  server_names});

    TestPki pki;
    pki.ca = load_cert(d + QStringLiteral("/ca.pem"));
    pki.server_cert = load_cert(d + QStringLiteral("/server.pem"));
    pki.server_key = load_key(d + QStringLiteral("/server.key"));
    pki.rogue_cert = load_cert(d + QStringLiteral("/rogue.pem"));
    pki.rogue_key = load_key(d + QStringLiteral("/rogue.key"));
    pki.ca_pem_path = d + QStringLiteral("/ca.pem");
    // Keys stay only in the temporary folder; nothing else needs them on disk.
    QFile::remove(d + QStringLiteral("/ca.key"));
    return pki;
}

}  // namespace

const TestPki &TestPki::instance()
{
    // The language runs this initialiser once, even when several threads arrive together; later
    // calls return the same object.
    static const TestPki pki = generate();
    return pki;
}

}  // namespace velmora::testing
