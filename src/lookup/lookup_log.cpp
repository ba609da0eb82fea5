/*
 * Holds the one definition of the category that lookup_log.h declares.
 */
#include "lookup/lookup_log.h"

namespace velmora::lookup {

Q_LOGGING_CATEGORY(lookup_log, "velmora.lookup")

}  // namespace velmora::lookup
