/*
 * Defines, in one translation unit, the logging category that the header declares.
 */
#include "table/table_log.h"

namespace velmora::table {

Q_LOGGING_CATEGORY(table_log, "velmora.table")

}  // namespace velmora::table
