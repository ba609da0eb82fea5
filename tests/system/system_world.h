#pragma once
// What with_fake_dictionaries.sh hands the system tests: the folder with the fake's log and
// the certificates made for the run, and the fake's log as lines.

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>

namespace velmora::testing {

class SystemWorld {
public:
    // False when the test was not started by with_fake_dictionaries.sh.
    static bool available();
    static QString folder();
    static QString file(const QString &name);

    static QSslCertificate certificate(const QString &name);  // name.pem
    static QSslKey key(const QString &name);                  // name.key

    // The lines of the fake's log that start with `kind` ("handshake", "request"), without it.
    static QStringList log(const QString &kind);
    // How many times the fake logged the request `line` ("HOST METHOD TARGET").
    static int count_requests(const QString &line);
};

}  // namespace velmora::testing
