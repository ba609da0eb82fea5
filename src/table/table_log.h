#pragma once
// The diagnostics of src/table, in the logging category "velmora.table" (QT_LOGGING_RULES can
// switch them off, a message handler can catch them).

#include <QLoggingCategory>

namespace velmora::table {

Q_DECLARE_LOGGING_CATEGORY(table_log)

}  // namespace velmora::table
