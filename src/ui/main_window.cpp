#include "ui/main_window.h"

#include "table/form_names.h"
#include "table/headword_text.h"
#include "text/query_word.h"
#include "text/unicode_text.h"
#include "ui/accessible_names.h"
#include "ui/anki_export.h"
#include "ui/button_look.h"
#include "ui/clipboard_watch.h"
#include "ui/column_ruler.h"
#include "ui/message_box_dialogs.h"
#include "ui/messages.h"
#include "ui/outside_text.h"
#include "ui/pickers.h"
#include "ui/pronunciation.h"
#include "ui/scrollbar_link.h"
#include "ui/status_line.h"
#include "ui/table_view.h"
#include "ui/window_fit.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora::ui {

namespace {

QFont arial(int points, bool bold = false)
{
    QFont font(QStringLiteral("Arial"), points);
    font.setBold(bold);
    return font;
}

constexpr int CANCELLED_STATUS_MS = 1200;
// The headword line's size on a screen too short for the table's (640 x 400, say).
constexpr int SHORT_SCREEN_HEADWORD_POINTS = 10;

const QFont &top_bar_font()
{
    static const QFont font = arial(18, true);
    return font;
}

// The word entry: twenty characters wide, and down to five on a screen too narrow for the top
// bar, so that the buttons beside it stay on screen (640 px, a 1280 px screen at 2x).
class WordEntry : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    QSize sizeHint() const override { return {width_for(20), QLineEdit::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {width_for(5), QLineEdit::minimumSizeHint().height()}; }

private:
    // Characters of the entry's font, plus its frame and text margins.
    int width_for(int characters) const
    {
        const QMargins tm = textMargins();
        return fontMetrics().horizontalAdvance(QLatin1Char('0')) * characters + tm.left() + tm.right() + 8;
    }
};

// A button whose text (and look) change with what it would do keeps the width of the widest
// of them, so the controls beside it do not move when it changes.
void keep_widest(QPushButton *button, const QStringList &texts, const QList<ButtonLook> &looks)
{
    const QString text = button->text();
    const ButtonLook look = button_look(button);
    int widest = 0;
    for (const QString &t : texts) {
        for (const ButtonLook &l : looks) {
            button->setText(t);
            set_button_look(button, l);
            widest = std::max(widest, button->sizeHint().width());
        }
    }
    button->setText(text);
    set_button_look(button, look);
    button->setMinimumWidth(widest);
}

}  // namespace

MainWindow::MainWindow(services::HttpClient &http, Dialogs *dialogs, analysis::GuesserLoad load_guesser)
{
    const services::ServiceConfig &config = http.config();
    if (!dialogs) {
        owned_dialogs_ = std::make_unique<MessageBoxDialogs>(this);
        dialogs = owned_dialogs_.get();
    }
    dialogs_ = dialogs;
    controller_ = new lookup::LookupController(http, this);
    guesser_loader_ = new analysis::GuesserLoader(std::move(load_guesser), this);
    connect(guesser_loader_, &analysis::GuesserLoader::loaded, controller_,
            &lookup::LookupController::set_lemma_guesser);

    setWindowTitle(messages::window_title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    build_top_bar();
    if (startup_check)
        startup_check();
    build_picker_panels();
    build_table_area();
    build_status_line();

    pickers_ = new Pickers(lemma_picker_, register_picker_, this);
    pronunciation_ = new Pronunciation(audio_button_, *dialogs_, http, config.audio_timeout_ms, this);
    clipboard_watch_ = new ClipboardWatch(clipboard_button_, entry_, this);
    connect(audio_button_, &QPushButton::clicked, pronunciation_, &Pronunciation::play_audio);
    connect(clipboard_button_, &QPushButton::clicked, clipboard_watch_, &ClipboardWatch::toggle_clipboard);
    anki_export_ = new AnkiExport(
        anki_button_, this, *dialogs_, *controller_, http, config, [this](const QString &text) { set_status(text); },
        this);
    connect(anki_export_, &AnkiExport::dialog_closed, this, &MainWindow::return_to_entry);
    table_view_->add_context_action(anki_export_->add_action());
    table_view_->add_context_action(anki_export_->save_action());
    for (QPushButton *button : {clipboard_button_, audio_button_, anki_button_})
        connect(button, &QPushButton::clicked, this, [this] { entry_->setFocus(Qt::OtherFocusReason); });
    wire_controller();
    set_accessible_names(this);
    arrange_top_bar();
    // Opened at its natural size: left to itself, a window whose layout has a height for its
    // width opens at most two thirds of the screen wide, with the entry squeezed, and the top
    // bar would move when the first table widened it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(sizeHint().boundedTo(screen->availableGeometry().size()));
}

void MainWindow::wire_controller()
{
    lookup::LookupController *c = controller_;
    connect(c, &lookup::LookupController::status_changed, this,
            [this](const lookup::Status &status) { set_status(messages::status_text(status)); });
    connect(c, &lookup::LookupController::pickers_cleared, pickers_, [this] {
        // The lemma picker stood for the word's recording; with it gone nothing is shown.
        if (!lemma_picker_->isHidden())
            pronunciation_->update_audio_button(std::nullopt);
        pickers_->clear_lemma_picker();
        pickers_->clear_register_picker();
    });
    connect(c, &lookup::LookupController::audio_url_shown, pronunciation_, &Pronunciation::update_audio_button);
    connect(c, &lookup::LookupController::headword_shown, this, &MainWindow::show_headword);
    connect(c, &lookup::LookupController::table_ready, this, &MainWindow::display_table);
    connect(c, &lookup::LookupController::lemma_choices, this, &MainWindow::show_lemma_choices);
    connect(c, &lookup::LookupController::register_entries, this,
            [this](const QList<pages::RegisterEntry> &entries, qsizetype current_idx,
                   const QList<std::optional<pages::HeadwordLine>> &seen) {
                QStringList lines;
                for (const std::optional<pages::HeadwordLine> &line : seen)
                    lines << (line ? table::headword_text(*line) : QString());
                pickers_->show_register_picker(entries, current_idx, lines);
                follow_view_height();
            });
    // Every dialog a command ends in, a table missing included, comes this one way.
    connect(c, &lookup::LookupController::notice, this, &MainWindow::show_notice);
    connect(c, &lookup::LookupController::table_withdrawn, this, [this] {
        show_headword(std::nullopt);
        table_view_->clear_view();
        table_note_->hide();
        pronunciation_->update_audio_button(std::nullopt);
    });
    connect(c, &lookup::LookupController::input_recalled, entry_, &QLineEdit::setText);
    connect(c, &lookup::LookupController::input_recalled, this,
            [this](const QString &text) { command_input_ = text::trim_spaces(text); });
    connect(c, &lookup::LookupController::busy_changed, this, [this](bool busy) {
        // The window stays usable while a lookup runs: a busy cursor, not a wait cursor.
        if (busy)
            setCursor(Qt::BusyCursor);
        else
            unsetCursor();
    });
    // Before the controller hears of it: the choice may show its table at once.
    connect(pickers_, &Pickers::register_entry_chosen, this, [this] { command_input_ = shown_input_; });
    connect(pickers_, &Pickers::lemma_chosen, c, &lookup::LookupController::choose_lemma);
    connect(pickers_, &Pickers::register_entry_chosen, c, &lookup::LookupController::choose_register_entry);
    // After a picker's button, and after a dialog, the next word can be typed at once.
    connect(pickers_, &Pickers::lemma_chosen, this, &MainWindow::return_to_entry);
    connect(pickers_, &Pickers::register_entry_chosen, this, &MainWindow::return_to_entry);
    connect(dialogs_, &Dialogs::closed, this, &MainWindow::return_to_entry);
    connect(entry_, &QLineEdit::textEdited, c, &lookup::LookupController::on_input_edited);
}

void MainWindow::show_notice(const lookup::Notice &notice)
{
    const messages::DialogText dialog = messages::notice_dialog(notice);
    dialogs_->show(dialog.kind, dialog.title, dialog.text, dialog.details);
}

void MainWindow::look_up_entry()
{
    command_input_ = text::trim_spaces(entry_->text());
    input_recall_.add(command_input_);
    // Return in the entry leaves it as it is, so typing goes on; from anywhere else the focus
    // comes back to the entry, ready for the next word.
    if (!entry_->hasFocus())
        return_to_entry();
    // Latin letters, digits or a runaway paste hold no word the dictionaries could answer:
    // the learner is told why, and nothing is sent. A lookup on its way is dropped, as it is
    // for an empty input, and the table shown stays.
    if (const std::optional<text::InputProblem> problem = text::input_problem(entry_->text())) {
        controller_->cancel();
        const messages::DialogText dialog = messages::input_problem_dialog(*problem);
        dialogs_->show(dialog.kind, dialog.title, dialog.text, dialog.details);
        return;
    }
    controller_->look_up(entry_->text());
}

void MainWindow::cancel_lookup()
{
    // The controller says idle at once when it had a command to let go of, and says nothing
    // when there was none: only a lookup that was under way is said to be cancelled.
    bool cancelled = false;
    const QMetaObject::Connection watch = connect(controller_, &lookup::LookupController::idle, this,
                                                  [&cancelled] { cancelled = true; });
    controller_->cancel();
    disconnect(watch);
    if (!cancelled)
        return;
    // The status of the table still shown comes back once the word has been read.
    const QString restored = status_text();
    set_status(messages::lookup_cancelled);
    QTimer::singleShot(CANCELLED_STATUS_MS, this, [this, restored] {
        if (status_text() == messages::lookup_cancelled)
            set_status(restored);
    });
}

void MainWindow::return_to_entry()
{
    entry_->setFocus(Qt::OtherFocusReason);
    entry_->selectAll();
}

void MainWindow::show_lemma_choices(const QStringList &lemmas)
{
    show_headword(std::nullopt);
    table_view_->clear_view();
    // The picker stands for the typed word: its recording, if the lemma search found one.
    pronunciation_->update_audio_button(controller_->current_audio_url());
    pickers_->show_lemma_picker(lemmas);
    follow_view_height();
}

void MainWindow::show_headword(const std::optional<pages::HeadwordLine> &line)
{
    const QString text = line ? table::headword_text(*line) : QString();
    headword_line_->setText(text);
    headword_line_->setAccessibleDescription(text);
    headword_line_->setVisible(!text.isEmpty());
    // The line takes the place of the margin above the table: on a short screen (640 x 400)
    // every pixel is a table row's.
    table_column_->setContentsMargins(8, text.isEmpty() ? 6 : 0, 8, 6);
    // A new headword line is a new table's or none: its forms line comes with the table.
    show_forms_line(QString());
}

void MainWindow::show_forms_line(const QString &text)
{
    forms_line_->setText(text);
    forms_line_->setAccessibleDescription(text);
    table_view_->set_heading_lines({headword_line_->text(), text});
    if (forms_beside_)
        forms_line_->setToolTip(plain_tooltip(text));
    forms_line_->setVisible(!text.isEmpty());
}

void MainWindow::display_table(const table::BuiltTable &built)
{
    table_view_->clear_view();
    table_note_->setVisible(built.omitted_rows > 0);
    if (built.omitted_rows > 0)
        table_note_->setText(messages::rows_omitted(table::MAX_TABLE_ROWS, built.omitted_rows));
    shown_input_ = command_input_;
    const QStringList names = table::form_names(built, shown_input_);
    show_forms_line(names.isEmpty() ? QString() : messages::forms_line(shown_input_, names));
    anki_export_->table_shown(built, shown_input_, names);
    for (const table::ViewRow &row : built.rows) {
        const QStringList cells(row.cells.begin(), row.cells.end());
        const QList<table::CellStyle> styles(row.styles.begin(), row.styles.end());
        table_view_->add_row(cells, styles, row.is_header);
    }
    table_view_->table_written();
    table_view_->adjust_table_height();
    follow_view_height();
}

MainWindow::~MainWindow() = default;

void MainWindow::build_top_bar()
{
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("top"));
    top_rows_ = new QVBoxLayout(top);
    top_rows_->setContentsMargins(0, 5, 0, 5);
    top_rows_->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    top_rows_->addLayout(row);
    top_first_row_ = row;

    auto *label = new QLabel(messages::word_label, top);
    label->setFont(top_bar_font());

    entry_ = new WordEntry(top);
    entry_->setObjectName(QStringLiteral("entry"));
    entry_->setFont(top_bar_font());
    entry_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    entry_->installEventFilter(this);

    fetch_button_ = new QPushButton(messages::fetch_button, top);
    fetch_button_->setObjectName(QStringLiteral("btn_fetch"));
    fetch_button_->setFont(top_bar_font());
    fetch_button_->setAutoDefault(false);
    connect(fetch_button_, &QPushButton::clicked, this, &MainWindow::look_up_entry);
    // A click must not leave the focus on a button, where typed text goes nowhere.
    connect(fetch_button_, &QPushButton::clicked, this, &MainWindow::return_to_entry);

    // The clipboard and pronunciation buttons end the top bar's row, or make a second row
    // when one row would be wider than the screen (arrange_top_bar).
    top_tools_ = new QWidget(top);
    top_tools_->setObjectName(QStringLiteral("top_tools"));
    auto *tools = new QHBoxLayout(top_tools_);
    tools->setSpacing(0);

    clipboard_button_ = new QPushButton(messages::clipboard_off, top_tools_);
    clipboard_button_->setObjectName(QStringLiteral("btn_clipboard"));
    clipboard_button_->setFont(arial(14));
    clipboard_button_->setAutoDefault(false);
    set_button_look(clipboard_button_, ButtonLook{QColor(QStringLiteral("lightgray")), std::nullopt});

    audio_button_ = new QPushButton(messages::audio_button, top_tools_);
    audio_button_->setObjectName(QStringLiteral("btn_audio"));
    audio_button_->setFont(arial(14));
    audio_button_->setAutoDefault(false);
    audio_button_->setEnabled(false);
    set_button_look(audio_button_, ButtonLook{});  // the style's colours, disabled looking disabled

    const QColor green(QStringLiteral("lightgreen"));
    keep_widest(clipboard_button_, {messages::clipboard_off, messages::clipboard_on}, {button_look(clipboard_button_)});
    keep_widest(audio_button_, {messages::audio_button, messages::audio_available},
                {button_look(audio_button_), ButtonLook{green, green}});

    anki_button_ = new QPushButton(messages::anki_button, top_tools_);
    anki_button_->setObjectName(QStringLiteral("btn_anki"));
    anki_button_->setFont(arial(14));
    anki_button_->setAutoDefault(false);
    anki_button_->setEnabled(false);

    row->addWidget(label);
    row->addSpacing(5);
    row->addWidget(entry_);
    row->addSpacing(5);
    row->addWidget(fetch_button_);
    tools->addWidget(clipboard_button_);
    tools->addSpacing(10 + 5);
    tools->addWidget(audio_button_);
    tools->addSpacing(5);
    tools->addWidget(anki_button_);
    tools->addSpacing(5);
    place_top_tools(false);

    // At the window's left edge, not centred: the window grows with wider tables, and a
    // centred top bar would move under the pointer with every lookup.
    static_cast<QVBoxLayout *>(layout())->addWidget(top, 0, Qt::AlignLeft);

    // Return starts a lookup wherever the focus is in the window; Escape cancels one;
    // Alt+Left and Alt+Right step through this run's lookups.
    auto bind = [this](QKeyCombination keys, auto action) {
        auto *shortcut = new QShortcut(QKeySequence(keys), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    bind(QKeyCombination(Qt::Key_Return), [this] { look_up_entry(); });
    bind(QKeyCombination(Qt::Key_Enter), [this] { look_up_entry(); });
    bind(QKeyCombination(Qt::Key_Escape), [this] { cancel_lookup(); });
    bind(QKeyCombination(Qt::AltModifier, Qt::Key_Left), [this] { controller_->back(); });
    bind(QKeyCombination(Qt::AltModifier, Qt::Key_Right), [this] { controller_->forward(); });
    // The mouse's back and forward buttons, wherever the pointer is in the window.
    qApp->installEventFilter(this);
}

void MainWindow::build_picker_panels()
{
    auto make_panel = [this](const QString &name) {
        auto *frame = new QFrame(this);
        frame->setObjectName(name);
        auto *inner = new QVBoxLayout(frame);
        inner->setContentsMargins(10, 0, 10, 6);
        inner->setSpacing(0);
        inner->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        frame->hide();
        static_cast<QVBoxLayout *>(layout())->addWidget(frame);
        return frame;
    };
    // Tests and screen readers find the pickers by these object names, which are older than
    // the pickers' own.
    lemma_picker_ = make_panel(QStringLiteral("homonym_frame"));
    register_picker_ = make_panel(QStringLiteral("dictua_homonym_frame"));
}

void MainWindow::build_table_area()
{
    auto *table_frame = new QWidget(this);
    table_frame->setObjectName(QStringLiteral("table_frame"));
    auto *column = new QVBoxLayout(table_frame);
    table_column_ = column;
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(0);

    horizontal_scrollbar_ = new QScrollBar(Qt::Horizontal, table_frame);
    horizontal_scrollbar_->setObjectName(QStringLiteral("xsb"));

    auto *body_frame = new QWidget(table_frame);
    body_frame->setObjectName(QStringLiteral("body_frame"));
    auto *body = new QHBoxLayout(body_frame);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    table_view_ = new ui::TableView(body_frame);
    table_view_->setObjectName(QStringLiteral("text"));
    vertical_scrollbar_ = new QScrollBar(Qt::Vertical, body_frame);
    vertical_scrollbar_->setObjectName(QStringLiteral("ysb"));
    table_view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    link_scrollbar(vertical_scrollbar_, table_view_->verticalScrollBar());
    body->addWidget(table_view_, 1);
    body->addWidget(vertical_scrollbar_);

    ruler_ = new ui::ColumnRuler(table_view_, table_frame);
    ruler_->setObjectName(QStringLiteral("header"));

    // Under a table cut short: how many rows are not shown.
    table_note_ = new QLabel(table_frame);
    table_note_->setObjectName(QStringLiteral("table_note"));
    table_note_->setTextFormat(Qt::PlainText);
    table_note_->setFont(arial(12));
    table_note_->setContentsMargins(0, 4, 0, 0);
    table_note_->hide();

    // Above the table: what it is a table of. Selectable, so that it can be copied; it wraps
    // rather than widen the window.
    headword_line_ = new QLabel(table_frame);
    headword_line_->setObjectName(QStringLiteral("headword_line"));
    headword_line_->setTextFormat(Qt::PlainText);
    headword_line_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    headword_line_->setWordWrap(true);
    headword_line_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // As large as the table's letters: it is the table's first line, not a footnote.
    headword_line_->setFont(table_view_->font());
    headword_line_->setContentsMargins(0, 0, 0, 0);
    headword_line_->hide();

    // Under it: which forms of the word the input is. Selectable and wrapping, like the line.
    forms_line_ = new QLabel(table_frame);
    forms_line_->setObjectName(QStringLiteral("forms_line"));
    forms_line_->setTextFormat(Qt::PlainText);
    forms_line_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    forms_line_->setWordWrap(true);
    forms_line_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    forms_line_->setFont(arial(10));
    forms_line_->setContentsMargins(0, 0, 0, 0);
    forms_line_->hide();

    heading_row_ = new QHBoxLayout;
    heading_row_->setContentsMargins(0, 0, 0, 0);
    heading_row_->setSpacing(16);
    heading_row_->addWidget(headword_line_);
    column->addLayout(heading_row_);
    column->addWidget(forms_line_);
    column->addWidget(horizontal_scrollbar_);
    column->addWidget(ruler_);
    column->addWidget(body_frame, 1);
    column->addWidget(table_note_);
    static_cast<QVBoxLayout *>(layout())->addWidget(table_frame, 1);

    link_horizontal_scrolling(horizontal_scrollbar_, table_view_, ruler_);
    table_view_->apply_stops();
    ruler_->draw_ruler();
    connect(table_view_, &ui::TableView::cell_copied, this,
            [this](const QString &cell) { set_status(messages::copied(cell)); });
    connect(table_view_, &ui::TableView::table_copied, this, [this] { set_status(messages::table_copied); });
    connect(table_view_, &ui::TableView::selection_copied, this,
            [this](const QString &text) { set_status(messages::copied(text.simplified())); });
    connect(table_view_, &ui::TableView::copy_status_expired, this, [this] { set_status(QString()); });
    table_view_->copy_table_action()->setText(messages::copy_whole_table);
    table_view_->copy_selection_action()->setText(messages::copy_selection);
}

void MainWindow::build_status_line()
{
    status_ = new StatusLine(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    status_->setContentsMargins(10, 0, 10, 8);
    status_->setTextFormat(Qt::PlainText);
    static_cast<QVBoxLayout *>(layout())->addWidget(status_);
}

void MainWindow::set_status(const QString &text) { status_->set_full_text(text); }

QString MainWindow::status_text() const { return status_->full_text(); }

void MainWindow::place_top_tools(bool below)
{
    if (tools_below_ == below && top_tools_->parentWidget()->layout()->indexOf(top_tools_) >= 0)
        return;
    tools_below_ = below;
    top_first_row_->removeWidget(top_tools_);
    top_rows_->removeWidget(top_tools_);
    if (below) {
        top_tools_->layout()->setContentsMargins(0, 0, 0, 0);
        top_rows_->addWidget(top_tools_, 0, Qt::AlignLeft);
    } else {
        top_tools_->layout()->setContentsMargins(10, 0, 0, 0);
        top_first_row_->addWidget(top_tools_);
    }
}

void MainWindow::arrange_top_bar()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Let a new button text reach the layouts' sizes first (see fit_window_to_content).
    for (int level = 0; level < 8; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // One row as long as it fits on the screen beside the window's frame, with the entry
    // narrowed if need be.
    const int frame = frameGeometry().width() - geometry().width();
    const int room = screen->availableGeometry().width() - frame;
    // The Anki button takes no row of its own: it is shown where the row of the other tools has
    // room for it (the table's context menu has its action too), so that a small screen keeps
    // its lines for the table.
    const bool anki_shown = !anki_button_->isHidden();
    const int anki_room = anki_button_->sizeHint().width() + 5;
    // The other tools' width, without their left margin (10 px beside the first row, none below).
    const int tools = top_tools_->sizeHint().width() - (tools_below_ ? 0 : 10) - (anki_shown ? anki_room : 0);
    const int one_row = tools_below_ ? top_first_row_->minimumSize().width() + 10 + tools
                                     : top_first_row_->minimumSize().width() - (anki_shown ? anki_room : 0);
    const bool below = one_row > room;
    place_top_tools(below);
    const int tools_row = below ? tools : one_row;
    anki_button_->setVisible(tools_row + anki_room <= room);
}

void MainWindow::place_forms_line(bool beside)
{
    if (forms_beside_ == beside)
        return;
    forms_beside_ = beside;
    table_column_->removeWidget(forms_line_);
    heading_row_->removeWidget(forms_line_);
    // Beside: one line each, the headword line as long as its text, the forms line in the rest
    // (cut at the window's edge; its tooltip has it whole). Neither widens the window.
    for (QLabel *label : {headword_line_, forms_line_}) {
        label->setWordWrap(!beside);
        label->setMinimumWidth(beside ? 1 : 0);
    }
    headword_line_->setSizePolicy(beside ? QSizePolicy::Preferred : QSizePolicy::Ignored, QSizePolicy::Preferred);
    forms_line_->setToolTip(beside ? plain_tooltip(forms_line_->text()) : QString());
    if (beside)
        heading_row_->addWidget(forms_line_, 1);
    else
        table_column_->insertWidget(table_column_->indexOf(horizontal_scrollbar_), forms_line_);
}

void MainWindow::arrange_forms_line()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen || forms_line_->isHidden() || !isVisible()) {
        place_forms_line(false);
        return;
    }
    place_forms_line(false);
    for (int level = 0; level < 8; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int frame = frameGeometry().height() - geometry().height();
    place_forms_line(sizeHint().height() > screen->availableGeometry().height() - frame);
}

void MainWindow::arrange_headword_line()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    QFont font = table_view_->font();
    headword_line_->setFont(font);
    if (!screen || headword_line_->isHidden())
        return;
    for (int level = 0; level < 8; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // On a screen too short for the table the line's extra height is a table row's.
    const int frame = frameGeometry().height() - geometry().height();
    if (sizeHint().height() + frame > screen->availableGeometry().height()) {
        font.setPointSize(SHORT_SCREEN_HEADWORD_POINTS);
        headword_line_->setFont(font);
    }
}

void MainWindow::follow_view_height()
{
    arrange_top_bar();
    arrange_headword_line();
    arrange_forms_line();
    if (!isVisible())
        return;
    adjusting_size_ = true;
    fit_window_to_content(this, user_resized_);
    adjusting_size_ = false;
    fitted_size_ = size();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitted_size_ = size();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        const auto button = static_cast<QMouseEvent *>(event)->button();
        if (button == Qt::BackButton || button == Qt::ForwardButton) {
            if (button == Qt::BackButton)
                controller_->back();
            else
                controller_->forward();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && types_into_entry(watched, static_cast<QKeyEvent *>(event)))
        return true;
    if (watched == entry_ && event->type() == QEvent::KeyPress) {
        // Up and Down recall earlier inputs, as in a shell.
        const auto *key = static_cast<QKeyEvent *>(event);
        std::optional<QString> recalled;
        if (key->key() == Qt::Key_Up && key->modifiers() == Qt::NoModifier)
            recalled = input_recall_.older(entry_->text());
        else if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier)
            recalled = input_recall_.newer();
        else
            return false;
        if (recalled)
            entry_->setText(*recalled);
        return true;
    }
    return false;
}

bool MainWindow::types_into_entry(QObject *watched, QKeyEvent *key)
{
    // Only the first delivery, to the focus widget of this window; the entry types for itself.
    if (watched == entry_ || watched != QApplication::focusWidget()
        || static_cast<QWidget *>(watched)->window() != this)
        return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;  // shortcuts such as Ctrl+C in the table
    const QString typed = key->text();
    // Space is left alone: on a focused button it presses the button.
    if (typed.isEmpty() || text::trim_spaces(typed).isEmpty())
        return false;
    for (const QChar c : typed)
        if (!c.isPrint())
            return false;  // Tab, Backspace, Escape and the like keep their meaning
    // A new word replaces the old one, as after a lookup.
    return_to_entry();
    QKeyEvent forwarded(key->type(), key->key(), key->modifiers(), typed, key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(entry_, &forwarded);
    return true;
}

bool MainWindow::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // The connections are opened, the form pages prepared and the analyser loaded right after
    // the first frame: the TLS library, the system's CAs and the dictionary are not needed
    // for it.
    if (event->type() == QEvent::Paint && !first_frame_done_) {
        first_frame_done_ = true;
        // Placed and framed by now: its natural size, cut to the room the screen leaves it
        // where it stands.
        QTimer::singleShot(0, this, [this] {
            adjusting_size_ = true;
            fit_window_to_content(this, false, true);
            adjusting_size_ = false;
            fitted_size_ = size();
        });
        QTimer::singleShot(0, controller_, &lookup::LookupController::warm_up_connections);
        QTimer::singleShot(0, guesser_loader_, &analysis::GuesserLoader::start);
    }
    return handled;
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize that the window system reports after the first layout and that we did not ask
    // for is the user's: from then on the window keeps the size the user gave it.
    // A window system reports our own resizes later, as spontaneous ones, and may report a
    // size it has already replaced: what counts is the size the window has now, and a size we
    // gave ourselves is ours.
    if (event->spontaneous() && !adjusting_size_ && event->oldSize().isValid() && size() != fitted_size_)
        user_resized_ = true;
}

}  // namespace velmora::ui
