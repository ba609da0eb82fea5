#pragma once
// The diagnostics of src/lookup, in the logging category "velmora.lookup" (QT_LOGGING_RULES can
// switch them off, a message handler can catch them).

#include <QLoggingCategory>

namespace velmora::lookup {

Q_DECLARE_LOGGING_CATEGORY(lookup_log)

}  // namespace velmora::lookup
