#pragma once
// The diagnostics of src/services, in the logging category "velmora.services" (QT_LOGGING_RULES can
// switch them off, a message handler can catch them).

#include <QLoggingCategory>

namespace velmora::services {

Q_DECLARE_LOGGING_CATEGORY(services_log)

}  // namespace velmora::services
