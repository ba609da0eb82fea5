#include "app/app_log.h"

namespace velmora::app {

Q_LOGGING_CATEGORY(app_log, "velmora.app")

}  // namespace velmora::app
