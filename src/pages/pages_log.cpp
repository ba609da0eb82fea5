/*
 * Defines the logging category that the header declares, exactly once.
 */
#include "pages/pages_log.h"

namespace velmora::pages {

Q_LOGGING_CATEGORY(pages_log, "velmora.pages")

}  // namespace velmora::pages
