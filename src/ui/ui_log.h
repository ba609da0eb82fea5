#pragma once
// The diagnostics of src/ui, in the logging category "velmora.ui" (QT_LOGGING_RULES can
// switch them off, a message handler can catch them).

#include <QLoggingCategory>

namespace velmora::ui {

Q_DECLARE_LOGGING_CATEGORY(ui_log)

}  // namespace velmora::ui
