#pragma once
// Certificates for the local fake services. They are made once per process, at first use,
// with the openssl command line in a temporary folder; no key is ever committed.
//   ca           the test CA that tests add to the client's trusted certificates
//   server_cert  for 127.0.0.1 (IP SAN) and localhost (DNS SAN), signed by the CA
//   rogue_cert   self-signed for the same names; no one trusts it
// If openssl fails, the process stops with qFatal and openssl's error output.

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace velmora::testing {

struct TestPki {
    QSslCertificate ca;
    QSslCertificate server_cert;
    QSslKey server_key;
    QSslCertificate rogue_cert;
    QSslKey rogue_key;
    QString ca_pem_path;  // the CA certificate as a PEM file, valid for the life of the process

    static const TestPki &instance();
};

}  // namespace velmora::testing
