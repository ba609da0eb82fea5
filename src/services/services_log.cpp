/*
 * Holds the single definition behind the logging category the header declares.
 */
#include "services/services_log.h"

namespace velmora::services {

Q_LOGGING_CATEGORY(services_log, "velmora.services")

}  // namespace velmora::services
