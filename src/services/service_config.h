#pragma once
// Where the two dictionaries (and Anki's AnkiConnect) are and how long to wait for them. The program uses
// production(); tests point the same code at local fake services with their own CA.

#include <QList>
#include <QNetworkProxy>
#include <QSslCertificate>
#include <QUrl>

namespace velmora::services {

struct ServiceConfig {
    QUrl lemma_service_base;  // LEMMA_SERVICE_BASE: the search script, path "/index.php"
    QUrl lemma_service_root;  // LEMMA_SERVICE_ROOT: audio sources are resolved against it
    QUrl declension_base;     // BASE_URL: path "/dictua/"
    // ANKI_CONNECT_URL: the Anki add-on AnkiConnect on this computer, http://127.0.0.1:8765
    // (the add-on's default). Only a loopback address is ever sent to.
    QUrl anki_connect;
    int lemma_timeout_ms = 12000;
    int declension_timeout_ms = 15000;
    int audio_timeout_ms = 10000;
    int request_deadline_ms = 30000;  // the whole of one request, redirects included
    QList<QSslCertificate> extra_ca;  // trusted in addition to the system's CAs
    // What every request goes through. The default, QNetworkProxy::DefaultProxy, leaves it to
    // Qt's application proxy, as the program does; tests reach host names through a proxy.
    QNetworkProxy proxy;

    static ServiceConfig production();
};

}  // namespace velmora::services
