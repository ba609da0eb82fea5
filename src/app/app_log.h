#pragma once
// The diagnostics of src/app, in the logging category "velmora.app" (QT_LOGGING_RULES can
// switch them off, a message handler can catch them).

#include <QLoggingCategory>

namespace velmora::app {

Q_DECLARE_LOGGING_CATEGORY(app_log)

}  // namespace velmora::app
