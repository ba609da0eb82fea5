/*
 * Builds the main window from top to bottom, connects its buttons and keys to the parts that do
 * the work, and keeps its status text, size and network connections up to date. The build methods
 * add their widgets to one vertical layout, so the order of the calls is the order on the screen.
 * Two pieces of state link the later methods: the time of the last network activity decides when
 * connections are warmed up, and a flag raised around the window's own size changes keeps them
 * from being taken for the user's.
 */
#include "app/main_window.h"

#include "app/accessible_names.h"
#include "app/button_look.h"
#include "app/clipboard_watch.h"
#include "app/crash_report.h"
#include "app/homonym_pickers.h"
#include "app/lookup_flow.h"
#include "app/messages.h"
#include "app/pronunciation.h"
#include "app/scrollbar_link.h"
#include "app/status_line.h"
#include "app/window_fit.h"
#include "table/column_ruler.h"
#include "table/table_view.h"

#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

QFont arial(int points, bool bold = false)
{
    QFont font(QStringLiteral("Arial"), points);
    font.setBold(bold);
    return font;
}

// Built at the first call rather than as a global, because a QFont should not be made before the
// application object exists.
const QFont &FONT()
{
    static const QFont font = arial(18, true);
    return font;
}

// Idle connections are closed by servers after a while; warm them up again after this long.
constexpr qint64 warm_connection_lifetime_ms = 60'000;

}  // namespace

MainWindow::MainWindow(const services::ServiceConfig &config, Dialogs *dialogs)
    : config_(config)
{
    // The crash report is in place before any other widget is built.
    _install_exception_hook();

    // A null argument makes the window create and own its message boxes. An object passed in stays
    // the caller's and must live as long as the window uses it.
    if (!dialogs) {
        owned_dialogs_ = std::make_unique<MessageBoxDialogs>(this);
        dialogs = owned_dialogs_.get();
    }
    dialogs_ = dialogs;
    // The client comes first because the declension service is built on a reference to it. The
    // members are declared in the same order, so the service is also destroyed first.
    http_ = std::make_unique<services::HttpClient>(config_, this);
    declension_ = std::make_unique<services::DeclensionService>(*http_, config_.declension_base,
                                                                config_.declension_timeout_ms);

    setWindowTitle(messages::window_title);
    // Must exist before the build methods run: they fetch it through layout() and cast it to
    // QVBoxLayout.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    flow_ = std::make_unique<LookupFlow>(*this);
    build_top_bar();
    // At this point only the top bar exists; the widget pointers for the panels, the table and the
    // status line are still null.
    if (startup_check)
        startup_check();
    build_picker_panels();
    build_table_area();
    build_status_line();

    // These parts receive the window while it is still being constructed, so they come after all
    // the widgets they may ask it for.
    pickers_ = std::make_unique<HomonymPickers>(*this);
    pronunciation_ = std::make_unique<Pronunciation>(*this);
    clipboard_watch_ = std::make_unique<ClipboardWatch>(*this);
    connect(btn_audio_, &QPushButton::clicked, this, [this] { pronunciation_->play_audio(); });
    connect(btn_clipboard_, &QPushButton::clicked, this, [this] { clipboard_watch_->toggle_clipboard(); });
    set_accessible_names(this);
}

// Defined here because the header only forward-declares the parts held by unique_ptr, and deleting
// them needs their full types.
MainWindow::~MainWindow() = default;

void MainWindow::build_top_bar()
{
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("top"));
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(0, 5, 0, 5);
    row->setSpacing(0);

    auto *label = new QLabel(messages::word_label, top);
    label->setFont(FONT());

    entry_ = new QLineEdit(top);
    entry_->setObjectName(QStringLiteral("entry"));
    entry_->setFont(FONT());
    // Twenty characters of the entry's font, plus its frame and text margins.
    const QMargins tm = entry_->textMargins();
    // With a digit 14 px wide and no text margins this gives 14 * 20 + 8 = 288 px.
    entry_->setFixedWidth(entry_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 20 + tm.left()
                          + tm.right() + 8);
    // textEdited reports the user's edits only; a word put in with setText does not reach
    // on_entry_edited.
    connect(entry_, &QLineEdit::textEdited, this, &MainWindow::on_entry_edited);

    btn_fetch_ = new QPushButton(messages::fetch_button, top);
    btn_fetch_->setObjectName(QStringLiteral("btn_fetch"));
    btn_fetch_->setFont(FONT());
    btn_fetch_->setAutoDefault(false);
    connect(btn_fetch_, &QPushButton::clicked, this, [this] { flow_->get_declension(); });

    btn_clipboard_ = new QPushButton(messages::clipboard_off, top);
    btn_clipboard_->setObjectName(QStringLiteral("btn_clipboard"));
    btn_clipboard_->setFont(arial(14));
    btn_clipboard_->setAutoDefault(false);
    set_button_look(btn_clipboard_, ButtonLook{QColor(QStringLiteral("lightgray")), std::nullopt});

    btn_audio_ = new QPushButton(messages::audio_button, top);
    btn_audio_->setObjectName(QStringLiteral("btn_audio"));
    btn_audio_->setFont(arial(14));
    btn_audio_->setAutoDefault(false);
    btn_audio_->setEnabled(false);

    row->addWidget(label);
    row->addSpacing(5);
    row->addWidget(entry_);
    row->addSpacing(5);
    row->addWidget(btn_fetch_);
    row->addSpacing(10);
    row->addWidget(btn_clipboard_);
    row->addSpacing(10 + 5);
    row->addWidget(btn_audio_);
    row->addSpacing(5);

    static_cast<QVBoxLayout *>(layout())->addWidget(top, 0, Qt::AlignHCenter);

    // Return starts a lookup wherever the focus is in the window.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        // Qt has separate key codes for the main Return key and the keypad's Enter, so each needs
        // its own shortcut.
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { flow_->on_enter(); });
    }
}

// The panels start empty and hidden, and a hidden widget takes no room in the layout, so the table
// area sits directly under the top bar until a picker is shown. The QVBoxLayout given to each
// panel is the one HomonymPickers fills.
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
    homonym_frame_ = make_panel(QStringLiteral("homonym_frame"));
    dictua_homonym_frame_ = make_panel(QStringLiteral("dictua_homonym_frame"));
}

void MainWindow::build_table_area()
{
    auto *table_frame = new QWidget(this);
    table_frame->setObjectName(QStringLiteral("table_frame"));
    auto *column = new QVBoxLayout(table_frame);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(0);

    xsb_ = new QScrollBar(Qt::Horizontal, table_frame);
    xsb_->setObjectName(QStringLiteral("xsb"));

    auto *body_frame = new QWidget(table_frame);
    body_frame->setObjectName(QStringLiteral("body_frame"));
    auto *body = new QHBoxLayout(body_frame);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    text_ = new table::TableView(body_frame);
    text_->setObjectName(QStringLiteral("text"));
    ysb_ = new QScrollBar(Qt::Vertical, body_frame);
    ysb_->setObjectName(QStringLiteral("ysb"));
    // The view's own bar is only kept out of sight. It still holds the scroll range and position,
    // which is why the visible bar beside the view is linked to it.
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    link_scrollbar(ysb_, text_->verticalScrollBar());
    body->addWidget(text_, 1);
    body->addWidget(ysb_);

    header_ = new table::ColumnRuler(text_, table_frame);
    header_->setObjectName(QStringLiteral("header"));

    column->addWidget(xsb_);
    column->addWidget(header_);
    column->addWidget(body_frame, 1);
    static_cast<QVBoxLayout *>(layout())->addWidget(table_frame, 1);

    // Needs the scroll bar, the view and the ruler, so it comes after all three are made.
    table::link_horizontal_scrolling(xsb_, text_, header_);
    text_->set_tabs();
    header_->draw_header();
    connect(text_, &table::TableView::status_requested, this, &MainWindow::set_status);
}

void MainWindow::build_status_line()
{
    status_ = new StatusLine(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    status_->setContentsMargins(10, 0, 10, 8);
    // Text containing tags or "<" is shown as it stands instead of being read as rich text.
    status_->setTextFormat(Qt::PlainText);
    static_cast<QVBoxLayout *>(layout())->addWidget(status_);
}

void MainWindow::set_status(const QString &text) { status_->set_full_text(text); }

QString MainWindow::status_text() const { return status_->full_text(); }

// Paints the window at once, then handles waiting events except user input, which stays queued for
// later. Timers and network replies can still run inside this call, so a caller must be ready for
// state to change across it.
void MainWindow::flush_redraws()
{
    if (isVisible())
        repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::follow_view_height()
{
    if (!isVisible())
        return;
    // Tells resizeEvent that size changes arriving during the fit are the window's own, so they
    // don't set user_resized_.
    adjusting_size_ = true;
    fit_window_to_content(this, user_resized_);
    adjusting_size_ = false;
}

void MainWindow::warm_up_connections()
{
    // Noted before the connections are opened, so that further keystrokes don't start another
    // round.
    note_network_activity();
    http_->warm_up(config_.lemma_service_base);
    http_->warm_up(config_.declension_base);
}

void MainWindow::note_network_activity() { last_network_ms_ = QDateTime::currentMSecsSinceEpoch(); }

// Warms up when there was no activity yet or the last was more than 60,000 ms ago: an edit after
// 59 seconds does nothing, one after 61 seconds opens the connections again. That records a new
// time, so the next keystrokes pass without effect.
void MainWindow::on_entry_edited()
{
    // The user is about to look something up: make sure the connections are open by then.
    if (last_network_ms_ < 0
        || QDateTime::currentMSecsSinceEpoch() - last_network_ms_ > warm_connection_lifetime_ms)
        warm_up_connections();
}

bool MainWindow::event(QEvent *event)
{
    // The base class handles the event first, so the frame is painted before anything is
    // scheduled; its result is returned unchanged below.
    const bool handled = QWidget::event(event);
    // The connections are opened right after the first frame: opening them loads the TLS
    // library and the system's CAs, which the first frame does not need.
    if (event->type() == QEvent::Paint && last_network_ms_ < 0) {
        // Recorded now rather than when the timer fires, because another paint may come in between
        // and would queue a second warm-up.
        note_network_activity();
        // A zero delay runs the call once control is back in the event loop; with the window as
        // context it is dropped if the window is gone by then.
        QTimer::singleShot(0, this, &MainWindow::warm_up_connections);
    }
    return handled;
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    // A drag from 800x600 to 900x600 sets the flag below. The first resize has no valid old size
    // and doesn't count. Nothing here clears the flag again.
    QWidget::resizeEvent(event);
    // A resize that the window system reports after the first layout and that we did not ask
    // for is the user's: from then on the window keeps the size the user gave it.
    if (event->spontaneous() && !adjusting_size_ && event->oldSize().isValid()
        && event->oldSize() != event->size())
        user_resized_ = true;
}

}  // namespace velmora::app
