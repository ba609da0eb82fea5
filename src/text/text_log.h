#pragma once
// The diagnostics of src/text, in the logging category "velmora.text" (QT_LOGGING_RULES can
// switch them off, a message handler can catch them).

#include <QLoggingCategory>

namespace velmora::text {

Q_DECLARE_LOGGING_CATEGORY(text_log)

}  // namespace velmora::text
