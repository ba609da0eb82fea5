#pragma once
// Button colours and borders, applied through style sheets so that they show on every style.

#include <QColor>
#include <optional>

class QPushButton;

namespace velmora::ui {

struct ButtonLook {
    std::optional<QColor> background;         // absent: the style's own
    std::optional<QColor> active_background;  // while the pointer is over it; absent: the style's own
    bool operator==(const ButtonLook &) const = default;
};

void set_button_look(QPushButton *button, const ButtonLook &look);
// The look last set with set_button_look (the style's own when none was set).
ButtonLook button_look(const QPushButton *button);

enum class PickerButtonKind { Plain, Current };
// Picker buttons: grooved border, or bold on "gold" with a solid border for the current one;
// inner padding 8 px by 2 px.
void style_picker_button(QPushButton *button, PickerButtonKind kind);

}  // namespace velmora::ui
