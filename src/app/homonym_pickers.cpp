/*
 * Fills and empties two panels of push buttons, one offering lemmas and the other same-spelled
 * register entries. A show call empties its panel, rebuilds the title and the button row in it and
 * makes it visible; a click only emits a signal with the choice, so the receiver decides what
 * follows. Both panels must arrive with a QVBoxLayout installed, because their layout is cast to
 * one without a check.
 */
#include "app/homonym_pickers.h"

#include "app/button_look.h"
#include "app/messages.h"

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
    // Deletion waits for the event loop, so the old widgets are hidden at once; otherwise they
    // could show beside new ones added in the same call. Direct children are enough, as each takes
    // its own children with it.
    for (QWidget *widget : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        widget->hide();
        widget->deleteLater();
    }
    QLayout *layout = panel->layout();
    // Taking item 0 moves the next one up, until takeAt returns null. The panel's layout itself
    // stays for the next show call.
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
    // The gaps are margins of a cell around each button, since the row's own spacing is 0.
    auto *cell = new QVBoxLayout;
    cell->setContentsMargins(0, 2, 8, 2);
    cell->addWidget(button);
    row->addLayout(cell);
}

}  // namespace

HomonymPickers::HomonymPickers(QFrame *homonym_frame, QFrame *dictua_homonym_frame, QObject *parent)
    : QObject(parent), homonym_frame_(homonym_frame), dictua_homonym_frame_(dictua_homonym_frame)
{
}

void HomonymPickers::clear_homonym_frame() { clear_panel(homonym_frame_); }

void HomonymPickers::clear_dictua_homonym_frame() { clear_panel(dictua_homonym_frame_); }

void HomonymPickers::show_homonym_selection(const QStringList &lemmas)
{
    // Both panels are emptied, so register entries of an earlier word don't stay beside the new
    // lemmas.
    clear_homonym_frame();
    clear_dictua_homonym_frame();

    QFrame *panel = homonym_frame_;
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
        // The lambda holds its own copy of the lemma, because the button outlives this call and
        // perhaps the caller's list.
        connect(button, &QPushButton::clicked, this, [this, lemma] { emit lemma_chosen(lemma); });
        add_button(row, button);
    }
    panel->show();
}

void HomonymPickers::show_dictua_homonym_selection(const QList<services::HomonymEntry> &homonyms,
                                                   qsizetype current_idx)
{
    const QList<services::HomonymEntry> entries = homonyms;
    clear_dictua_homonym_frame();

    QFrame *panel = dictua_homonym_frame_;
    auto *layout = static_cast<QVBoxLayout *>(panel->layout());
    layout->addWidget(title_label(panel));

    QHBoxLayout *row = button_row(layout);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // The label counts from 1 but the signal carries the index from 0: the second entry ends
        // in "2" and emits 1.
        auto *button = new QPushButton(entries[i].display_text + QLatin1Char(' ') + QString::number(i + 1), panel);
        // An index outside the list, such as -1, leaves every button plain.
        style_picker_button(button, i == current_idx ? PickerButtonKind::Current : PickerButtonKind::Plain);
        connect(button, &QPushButton::clicked, this, [this, i] { emit register_entry_chosen(i); });
        add_button(row, button);
    }
    panel->show();
}

}  // namespace velmora::app
