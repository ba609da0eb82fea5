/*
 * Fills in the four service addresses for the real program; time-outs, extra certificates and the
 * proxy keep the defaults of the struct's member initializers.
 */
#include "services/service_config.h"

namespace velmora::services {

ServiceConfig ServiceConfig::production()
{
    ServiceConfig config;
    config.lemma_service_base = QUrl(QStringLiteral("https://slovnyk.ua/index.php"));
    config.lemma_service_root = QUrl(QStringLiteral("https://slovnyk.ua/"));
    config.declension_base = QUrl(QStringLiteral("https://lcorp.ulif.org.ua/dictua/"));
    config.anki_connect = QUrl(QStringLiteral("http://127.0.0.1:8765"));
    return config;
}

}  // namespace velmora::services
