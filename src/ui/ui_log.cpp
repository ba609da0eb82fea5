/*
 * Defines the one category object that ui_log.h only declares.
 */
#include "ui/ui_log.h"

namespace velmora::ui {

Q_LOGGING_CATEGORY(ui_log, "velmora.ui")

}  // namespace velmora::ui
