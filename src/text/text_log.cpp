/*
 * Defines the logging category that text_log.h declares for src/text.
 */
#include "text/text_log.h"

namespace velmora::text {

Q_LOGGING_CATEGORY(text_log, "velmora.text")

}  // namespace velmora::text
