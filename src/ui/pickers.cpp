#include "ui/pickers.h"

#include "ui/button_look.h"
#include "ui/flow_layout.h"
#include "ui/messages.h"
#include "ui/outside_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace velmora::ui {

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

// The width a panel of many buttons asks for; its rows wrap within the window's width.
constexpr int preferred_picker_width = 640;
// Rows of buttons in view at once; more scroll.
constexpr int rows_in_view = 4;

// The buttons' area: as wide as its content asks, at most `rows_in_view` rows of buttons
// high; the rest scrolls vertically.
class ButtonArea : public QScrollArea {
public:
    explicit ButtonArea(QWidget *parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("picker_buttons"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    }
    QSize sizeHint() const override
    {
        const QWidget *content = widget();
        if (!content)
            return QScrollArea::sizeHint();
        const QSize hint = content->sizeHint();
        const int width = viewport()->width() > 0 ? viewport()->width() : hint.width();
        const int full = content->heightForWidth(width) > 0 ? content->heightForWidth(width) : hint.height();
        const int tallest = max_height();
        const int bar = full > tallest ? verticalScrollBar()->sizeHint().width() : 0;
        return {hint.width() + bar, std::min(full, tallest)};
    }
    QSize minimumSizeHint() const override { return {0, std::min(sizeHint().height(), max_height())}; }

private:
    int max_height() const
    {
        const QPushButton *button = widget() ? widget()->findChild<QPushButton *>() : nullptr;
        const int row = (button ? button->sizeHint().height() : 30) + 4;
        return rows_in_view * row + 4;
    }
};

// The rows of buttons, 4 px below what comes before it; each button 8 px apart, 2 px above
// and below. The rows wrap, so the panel is never wider than the window, and scroll past
// a few rows, so it never takes the table's place.
FlowLayout *button_rows(QWidget *panel)
{
    auto *area = new ButtonArea(panel);
    auto *content = new QWidget;
    auto *rows = new FlowLayout(preferred_picker_width, content);
    rows->setContentsMargins(0, 4, 0, 0);
    area->setWidget(content);
    static_cast<QVBoxLayout *>(panel->layout())->addWidget(area);
    return rows;
}

void add_button(FlowLayout *rows, QPushButton *button)
{
    auto *cell = new QVBoxLayout;
    cell->setContentsMargins(0, 2, 8, 2);
    cell->addWidget(button);
    rows->add_layout(cell);
}

// Under the buttons when the panel shows only the first of many choices.
void add_more_note(QWidget *panel, qsizetype shown, qsizetype total)
{
    if (total <= shown)
        return;
    auto *note = new QLabel(messages::more_choices(shown, total), panel);
    note->setObjectName(QStringLiteral("picker_more_note"));
    note->setTextFormat(Qt::PlainText);
    note->setFont(QFont(QStringLiteral("Arial"), 12));
    note->setContentsMargins(0, 2, 0, 0);
    panel->layout()->addWidget(note);
}

}  // namespace

Pickers::Pickers(QFrame *lemma_picker, QFrame *register_picker, QObject *parent)
    : QObject(parent), lemma_picker_(lemma_picker), register_picker_(register_picker)
{
    // A register button's tooltip tells same-spelled entries apart by their stress marks
    // (за́мок, замо́к). Tooltips take the desktop's sans-serif, on Debian DejaVu Sans, which
    // draws no combining acute over a Cyrillic letter; they take the family the window shows
    // Ukrainian in, at their own size.
    QFont tooltip_font = QToolTip::font();
    tooltip_font.setFamily(QStringLiteral("Arial"));
    QToolTip::setFont(tooltip_font);
}

void Pickers::clear_lemma_picker() { clear_panel(lemma_picker_); }

void Pickers::clear_register_picker() { clear_panel(register_picker_); }

void Pickers::show_lemma_picker(const QStringList &lemmas)
{
    clear_lemma_picker();
    clear_register_picker();

    QFrame *panel = lemma_picker_;
    auto *layout = static_cast<QVBoxLayout *>(panel->layout());
    layout->addWidget(title_label(panel));

    auto *message = new QLabel(messages::several_lemmas(lemmas.size()), panel);
    message->setFont(QFont(QStringLiteral("Arial"), 14));
    message->setContentsMargins(0, 2, 0, 4);
    layout->addWidget(message);

    FlowLayout *rows = button_rows(panel);
    const qsizetype shown = std::min<qsizetype>(lemmas.size(), MAX_PICKER_BUTTONS);
    for (qsizetype i = 0; i < shown; ++i) {
        const QString &lemma = lemmas[i];
        auto *button = new QPushButton(lemma, rows->parentWidget());
        style_picker_button(button, PickerButtonKind::Plain);
        connect(button, &QPushButton::clicked, this, [this, lemma] { emit lemma_chosen(lemma); });
        add_button(rows, button);
    }
    add_more_note(panel, shown, lemmas.size());
    panel->show();
}

void Pickers::show_register_picker(const QList<pages::RegisterEntry> &register_entries, qsizetype current_idx,
                                   const QStringList &headword_lines)
{
    // A copy: `register_entries` may belong to whoever is about to be cleared with the panel.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const QList<pages::RegisterEntry> entries = register_entries;
    clear_register_picker();

    QFrame *panel = register_picker_;
    auto *layout = static_cast<QVBoxLayout *>(panel->layout());
    layout->addWidget(title_label(panel));

    FlowLayout *rows = button_rows(panel);
    const qsizetype shown = std::min<qsizetype>(entries.size(), MAX_PICKER_BUTTONS);
    for (qsizetype i = 0; i < shown; ++i) {
        auto *button = new QPushButton(entries[i].display_text + QLatin1Char(' ') + QString::number(i + 1),
                                       rows->parentWidget());
        style_picker_button(button, i == current_idx ? PickerButtonKind::Current : PickerButtonKind::Plain);
        // Same-spelled entries differ in what their articles say; the text stays as it is.
        if (const QString line = headword_lines.value(i); !line.isEmpty()) {
            const QString tip = i == current_idx ? messages::shown_entry(line) : line;
            // Plain text, the description's own string; escaped only where Qt would take the
            // page's text for markup.
            button->setToolTip(Qt::mightBeRichText(tip) ? plain_tooltip(tip) : tip);
            button->setAccessibleDescription(tip);
        }
        connect(button, &QPushButton::clicked, this, [this, i] { emit register_entry_chosen(i); });
        add_button(rows, button);
    }
    add_more_note(panel, shown, entries.size());
    panel->show();
}

}  // namespace velmora::ui
