/*
 * Gives screen-reader names to widgets of a window that already exist. A fixed table pairs object
 * names with texts, and one loop looks up each widget and sets its name, plus a description where
 * the table has one.
 */
#include "ui/accessible_names.h"

#include "ui/messages.h"

#include <QWidget>

namespace velmora::ui {

void set_accessible_names(QWidget *window)
{
    struct Name {
        const char *object_name;
        const QString &accessible_name;
        QString description = {};
    };
    const Name names[] = {
        {"entry", messages::entry_name},
        {"homonym_frame", messages::lemma_picker_name},
        {"dictua_homonym_frame", messages::register_picker_name},
        {"xsb", messages::horizontal_scroll_bar_name},
        {"ysb", messages::vertical_scroll_bar_name},
        {"text", messages::table_view_name, messages::table_view_description},
        {"header", messages::ruler_name},
        {"headword_line", messages::headword_line_name},
        {"forms_line", messages::forms_line_name},
        {"status", messages::status_line_name},
    };
    for (const Name &name : names) {
        // The search covers nested children too. An object name that finds no widget is skipped
        // silently, so renaming a widget drops its accessible name.
        if (QWidget *widget = window->findChild<QWidget *>(QLatin1String(name.object_name))) {
            widget->setAccessibleName(name.accessible_name);
            if (!name.description.isEmpty())
                widget->setAccessibleDescription(name.description);
        }
    }
}

}  // namespace velmora::ui
