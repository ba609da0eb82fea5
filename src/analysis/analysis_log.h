#pragma once
// The diagnostics of src/analysis, in the logging category "velmora.analysis" (QT_LOGGING_RULES
// can switch them off, a message handler can catch them).

#include <QLoggingCategory>

namespace velmora::analysis {

Q_DECLARE_LOGGING_CATEGORY(analysis_log)

}  // namespace velmora::analysis
