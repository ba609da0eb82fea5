#pragma once
// The diagnostics of src/pages, in the logging category "velmora.pages" (QT_LOGGING_RULES can
// switch them off, a message handler can catch them).

#include <QLoggingCategory>

namespace velmora::pages {

Q_DECLARE_LOGGING_CATEGORY(pages_log)

}  // namespace velmora::pages
