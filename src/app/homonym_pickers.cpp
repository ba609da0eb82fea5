#include "app/homonym_pickers.h"

#include "app/button_look.h"
#include "app/lookup_flow.h"
#include "app/main_window.h"
#include "app/messages.h"
#include "table/table_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace velmora::app {

namespace {

// Removes every widget of the panel and hides it. The widgets go with deleteLater, because
// the button whose click is running may be among them.
void clear_panel(QFrame *panel)
{
    for (QWidget *widget : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        widget->hide();
        widget->deleteLater();
    }
    QLayout *layout = panel->layout();
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;  // nested layouts go with their items; the widgets went above
    panel->hide();
}

QLabel *title_label(QWidget *parent)
{
    auto *title = new QLabel(messages::picker_title, parent);
    QFont font(QStringLiteral("Arial"), 16);
    font.setBold(true);
    title->setFont(font);
    return title;
}

// The row of buttons, 4 px below what comes before it; each button 8 px apart, 2 px above and below.
QHBoxLayout *button_row(QLayout *panel_layout)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignLeft);
    static_cast<QVBoxLayout *>(panel_layout)->addLayout(row);
    return row;
}

void add_button(QHBoxLayout *row, QPushButton *button)
{
    auto *cell = new QVBoxLayout;
    cell->setContentsMargins(0, 2, 8, 2);
    cell->addWidget(button);
    row->addLayout(cell);
}

}  // namespace

void HomonymPickers::clear_homonym_frame() { clear_panel(window_.homonym_frame()); }

void HomonymPickers::clear_dictua_homonym_frame() { clear_panel(window_.dictua_homonym_frame()); }

void HomonymPickers::show_homonym_selection(const QStringList &lemmas, const QString &original_input)
{
    window_.text()->clear_view();
    clear_homonym_frame();
    clear_dictua_homonym_frame();

    QFrame *panel = window_.homonym_frame();
    auto *layout = static_cast<QVBoxLayout *>(panel->layout());
    layout->addWidget(title_label(panel));

    auto *message = new QLabel(messages::several_lemmas(lemmas.size()), panel);
    message->setFont(QFont(QStringLiteral("Arial"), 14));
    message->setContentsMargins(0, 2, 0, 4);
    layout->addWidget(message);

    QHBoxLayout *row = button_row(layout);
    for (const QString &lemma : lemmas) {
        auto *button = new QPushButton(lemma, panel);
        style_picker_button(button, PickerButtonKind::Plain);
        QObject::connect(button, &QPushButton::clicked, panel, [this, lemma, original_input] {
            window_.flow().select_lemma_and_get_declension(lemma, original_input);
        });
        add_button(row, button);
    }
    panel->show();
}

void HomonymPickers::show_dictua_homonym_selection(const QList<services::HomonymEntry> &homonyms,
                                                   qsizetype current_idx, const QString &original_input,
                                                   const services::HttpSessionPtr &session,
                                                   const html::PagePtr &page)
{
    // Copies: `homonyms` may be the very list that the state is about to replace.
    const QList<services::HomonymEntry> entries = homonyms;
    window_.state().current_dictua_homonyms = entries;
    clear_dictua_homonym_frame();

    QFrame *panel = window_.dictua_homonym_frame();
    auto *layout = static_cast<QVBoxLayout *>(panel->layout());
    layout->addWidget(title_label(panel));

    QHBoxLayout *row = button_row(layout);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const services::HomonymEntry &entry = entries[i];
        auto *button = new QPushButton(entry.display_text + QLatin1Char(' ') + QString::number(i + 1), panel);
        style_picker_button(button, i == current_idx ? PickerButtonKind::Current : PickerButtonKind::Plain);
        const QString select_value = entry.select_value;
        QObject::connect(button, &QPushButton::clicked, panel,
                         [this, i, select_value, original_input, session, page] {
                             select_dictua_homonym(i, select_value, original_input, session, page);
                         });
        add_button(row, button);
    }
    panel->show();
}

void HomonymPickers::select_dictua_homonym(qsizetype idx, const QString &select_value,
                                           const QString &original_input,
                                           const services::HttpSessionPtr &session, const html::PagePtr &page)
{
    // The button that runs this is destroyed on the way: hold on to what it gave us.
    const QString value = select_value;
    const QString input = original_input;
    const services::HttpSessionPtr held_session = session;
    const html::PagePtr held_page = page;
    try {
        window_.set_status(messages::fetching_homonym(idx + 1));
        window_.flush_redraws();

        const html::NodeId form = services::find_form(*held_page);
        if (form == html::no_node) {
            window_.dialogs().show(DialogKind::Error, messages::title_error, messages::form_not_found);
            window_.set_status(QString());
            return;
        }
        const html::PagePtr new_page =
            window_.declension().post_register_choice(*held_session, *held_page, form, value);
        window_.note_network_activity();
        window_.flow().display_declension_table(*new_page, input);
        if (window_.state().current_dictua_homonyms.size() > 1)
            show_dictua_homonym_selection(window_.state().current_dictua_homonyms, idx, input, held_session,
                                          new_page);
        window_.set_status(messages::done_homonym(idx + 1));
    } catch (const std::exception &error) {
        // Every failure of ours (HttpError included) carries its description in what().
        window_.dialogs().show(DialogKind::Error, messages::title_error,
                               messages::homonym_failed + QString::fromUtf8(error.what()));
        window_.set_status(QString());
    }
}

}  // namespace velmora::app
