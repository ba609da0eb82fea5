#include "ui/button_look.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QPushButton>
#include <QVariant>

namespace velmora::ui {

namespace {
const char background_property[] = "velmora_background";
const char active_background_property[] = "velmora_active_background";

// Keeps a button in the style's own colours looking disabled when it is. A palette made by
// giving each role one colour (as dark palettes often are) has disabled text as bright as
// enabled text, and the disabled button then looks pressable; its text is then drawn halfway
// to the button's colour. A palette that has a disabled text colour of its own keeps it.
class DisabledText : public QObject {
public:
    explicit DisabledText(QPushButton *button) : QObject(button), button_(button)
    {
        setObjectName(QStringLiteral("velmora_disabled_text"));
        button->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ApplicationPaletteChange:
        case QEvent::PaletteChange:
        case QEvent::ParentChange:
            apply();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void apply()
    {
        if (applying_)
            return;
        applying_ = true;
        const QWidget *parent = button_->parentWidget();
        const QPalette inherited = parent ? parent->palette() : QApplication::palette(button_);
        const QColor text = inherited.color(QPalette::Active, QPalette::ButtonText);
        QColor disabled = inherited.color(QPalette::Disabled, QPalette::ButtonText);
        if (disabled == text) {
            const QColor button = inherited.color(QPalette::Active, QPalette::Button);
            disabled = QColor::fromRgbF(float((text.redF() + button.redF()) / 2),
                                        float((text.greenF() + button.greenF()) / 2),
                                        float((text.blueF() + button.blueF()) / 2));
        }
        QPalette own = button_->palette();
        if (own.color(QPalette::Disabled, QPalette::ButtonText) != disabled) {
            own.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
            button_->setPalette(own);
        }
        applying_ = false;
    }

    QPushButton *button_;
    bool applying_ = false;
};
}  // namespace

void set_button_look(QPushButton *button, const ButtonLook &look)
{
    QString sheet;
    // With a border of its own the button is drawn flat in exactly this colour; with only a
    // background colour the style would shade it.
    if (look.background)
        // The colours named for buttons are light ones: their text is dark in dark palettes too.
        sheet += QStringLiteral("QPushButton { background-color: %1; color: black; border: 1px solid #8a8a8a;"
                                " border-radius: 3px; padding: 4px 8px; }"
                                " QPushButton:disabled { color: #808080; }")
                     .arg(look.background->name());
    if (look.active_background)
        sheet += QStringLiteral("QPushButton:hover { background-color: %1; }").arg(look.active_background->name());
    button->setStyleSheet(sheet);
    if (!button->findChild<DisabledText *>(QStringLiteral("velmora_disabled_text"), Qt::FindDirectChildrenOnly))
        new DisabledText(button);
    button->setProperty(background_property, look.background ? QVariant(*look.background) : QVariant());
    button->setProperty(active_background_property,
                        look.active_background ? QVariant(*look.active_background) : QVariant());
}

ButtonLook button_look(const QPushButton *button)
{
    ButtonLook look;
    const QVariant bg = button->property(background_property);
    const QVariant active = button->property(active_background_property);
    if (bg.isValid())
        look.background = bg.value<QColor>();
    if (active.isValid())
        look.active_background = active.value<QColor>();
    return look;
}

void style_picker_button(QPushButton *button, PickerButtonKind kind)
{
    QFont font(QStringLiteral("Arial"), 16);
    font.setBold(kind == PickerButtonKind::Current);
    button->setFont(font);
    button->setAutoDefault(false);
    button->setStyleSheet(kind == PickerButtonKind::Current
                              ? QStringLiteral("QPushButton { border: 2px solid black; background-color: gold;"
                                               " color: black; padding: 2px 8px; }")
                              : QStringLiteral("QPushButton { border: 2px groove gray; padding: 2px 8px; }"));
    button->setProperty("velmora_current", kind == PickerButtonKind::Current);
}

}  // namespace velmora::ui
