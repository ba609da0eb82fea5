/*
 * Defines the logging category that the header declares, with its name.
 */
#include "analysis/analysis_log.h"

namespace velmora::analysis {

Q_LOGGING_CATEGORY(analysis_log, "velmora.analysis")

}  // namespace velmora::analysis
