/*
 * Reads files from the folder that VELMORA_FAKE_WORLD names and turns them into certificates, keys
 * and log lines. A file that cannot be read or parsed ends the process through qFatal, so callers
 * have no error to check. The log is read afresh on each call, so a test can poll it as it grows.
 */
#include "system_world.h"

#include <QFile>
#include <QtGlobal>

namespace velmora::testing {

namespace {

QByteArray read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("SystemWorld: cannot read %s: %s", qPrintable(path), qPrintable(file.errorString()));
    return file.readAll();
}

}  // namespace

bool SystemWorld::available() { return !folder().isEmpty(); }

QString SystemWorld::folder() { return qEnvironmentVariable("VELMORA_FAKE_WORLD"); }

QString SystemWorld::file(const QString &name) { return folder() + u'/' + name; }

QSslCertificate SystemWorld::certificate(const QString &name)
{
    const QSslCertificate cert(read(file(name + QStringLiteral(".pem"))), QSsl::Pem);
    if (cert.isNull())
        qFatal("SystemWorld: %s.pem holds no certificate", qPrintable(name));
    return cert;
}

QSslKey SystemWorld::key(const QString &name)
{
    const QSslKey key(read(file(name + QStringLiteral(".key"))), QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        qFatal("SystemWorld: %s.key holds no EC key", qPrintable(name));
    return key;
}

QStringList SystemWorld::log(const QString &kind)
{
    QStringList lines;
    // The space keeps a kind from matching a longer word: "request a GET /" gives "a GET /".
    const QString prefix = kind + u' ';
    for (const QByteArray &line : read(file(QStringLiteral("fake.log"))).split('\n'))
        if (const QString text = QString::fromUtf8(line); text.startsWith(prefix))
            lines << text.mid(prefix.size());
    return lines;
}

// Only whole lines match; a longer target is not counted.
int SystemWorld::count_requests(const QString &line) { return int(log(QStringLiteral("request")).count(line)); }

}  // namespace velmora::testing
