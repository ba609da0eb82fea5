#pragma once
// The diagnostics of src/html, in the logging category "velmora.html" (QT_LOGGING_RULES can
// switch them off, a message handler can catch them).

#include <QLoggingCategory>

namespace velmora::html {

Q_DECLARE_LOGGING_CATEGORY(html_log)

}  // namespace velmora::html
