/*
 * Defines the logging category object that the html code's diagnostics go through.
 */
#include "html/html_log.h"

namespace velmora::html {

Q_LOGGING_CATEGORY(html_log, "velmora.html")

}  // namespace velmora::html
