#pragma once
class QScrollBar;

namespace velmora::ui {

// Makes `outer` a stand-in for a scroll area's own (hidden) scrollbar `inner`: the range,
// page step and value follow `inner`, and moving `outer` scrolls the area.
void link_scrollbar(QScrollBar *outer, QScrollBar *inner);

}  // namespace velmora::ui
