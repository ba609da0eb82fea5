#pragma once
// Names for screen readers. Widgets that show a text (buttons, labels) are read by that text;
// the others are named here by what they are.

class QWidget;

namespace velmora::ui {

// Names the widgets of the main window `window`, found by their object names.
void set_accessible_names(QWidget *window);

}  // namespace velmora::ui
