#pragma once
// The one main window: the top bar, the two picker panels, the table area (scrollbar, ruler,
// table view) and the status line. It owns the application state and the parts that act
// on it; everything runs on the GUI thread.

#include "analysis/dictionary_guesser.h"
#include "analysis/guesser_loader.h"
#include "lookup/input_recall.h"
#include "lookup/lookup_controller.h"
#include "services/http_client.h"
#include "services/service_config.h"
#include "ui/dialogs.h"

#include <QWidget>
#include <memory>

class QFrame;
class QHBoxLayout;
class QVBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace velmora::table {
struct BuiltTable;
}

namespace velmora::ui {

class TableView;
class ColumnRuler;

class StatusLine;
class Pickers;
class Pronunciation;
class ClipboardWatch;
class AnkiExport;

// The one main window: the top bar, the two picker panels, the table area (scrollbar, ruler,
// table view) and the status line. It wires its widgets to the lookup controller, which does
// the lookups; everything runs on the GUI thread.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // Every request goes through `http` (the application's, with the services' configuration),
    // which outlives the window: what is on its way when the window goes is aborted first.
    // `dialogs` may be null: the window then shows modal message boxes. Tests pass a recorder.
    // `load_guesser` loads the local lemma analyser; it runs once, off this thread, after the
    // first frame (the program's: Hunspell's Ukrainian dictionary on this machine).
    explicit MainWindow(services::HttpClient &http, Dialogs *dialogs = nullptr,
                        analysis::GuesserLoad load_guesser = &analysis::DictionaryGuesser::load_system);
    ~MainWindow() override;

    lookup::LookupController &controller() { return *controller_; }
    const analysis::GuesserLoader &guesser_loader() const { return *guesser_loader_; }

    QLineEdit *entry() const { return entry_; }
    QPushButton *fetch_button() const { return fetch_button_; }
    QPushButton *clipboard_button() const { return clipboard_button_; }
    QPushButton *audio_button() const { return audio_button_; }
    QPushButton *anki_button() const { return anki_button_; }
    QFrame *lemma_picker() const { return lemma_picker_; }
    QFrame *register_picker() const { return register_picker_; }
    ui::TableView *table_view() const { return table_view_; }
    ui::ColumnRuler *ruler() const { return ruler_; }
    QScrollBar *horizontal_scrollbar() const { return horizontal_scrollbar_; }
    QLabel *headword_line() const { return headword_line_; }
    QLabel *forms_line() const { return forms_line_; }

    Pronunciation &pronunciation() { return *pronunciation_; }
    ClipboardWatch &clipboard_watch() { return *clipboard_watch_; }
    AnkiExport &anki_export() { return *anki_export_; }

    // The status line.
    void set_status(const QString &text);
    QString status_text() const;

    // Called once while the window is being built, after the crash report is in place.
    // Only test builds set it, to fail during start-up on purpose.
    static inline void (*startup_check)() = nullptr;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build_top_bar();
    void build_picker_panels();
    void build_table_area();
    void build_status_line();
    void wire_controller();
    void look_up_entry();
    void display_table(const table::BuiltTable &table);
    // The dialog a command ended in.
    void show_notice(const lookup::Notice &notice);
    void show_lemma_choices(const QStringList &lemmas);
    void show_headword(const std::optional<pages::HeadwordLine> &line);
    // The line under the headword line naming the forms the input is in the table; empty hides it.
    void show_forms_line(const QString &text);
    // After the table view asked for a new height: the window follows it unless the user
    // has resized the window.
    void follow_view_height();
    // The top bar in one row, or in two (the clipboard and pronunciation buttons below) when
    // one row would be wider than the screen.
    void arrange_top_bar();
    void place_top_tools(bool below);
    // The forms line under the headword line; or, when the window would then be higher than
    // the screen, beside it on one line, so that it takes no table row.
    void arrange_forms_line();
    void place_forms_line(bool beside);
    // The headword line in the table's letter size, or smaller on a screen too short for the
    // window to show the table whole with it.
    void arrange_headword_line();
    // Escape: lets go of the lookup under way, if any, and says so on the status line for a
    // moment before the status of the table still shown comes back.
    void cancel_lookup();
    // Focus in the entry with its text selected, so the next word replaces it.
    void return_to_entry();
    // A printable key pressed while the focus is elsewhere in the window goes to the entry.
    bool types_into_entry(QObject *watched, QKeyEvent *key);

    std::unique_ptr<Dialogs> owned_dialogs_;
    Dialogs *dialogs_;
    lookup::LookupController *controller_;
    analysis::GuesserLoader *guesser_loader_;
    lookup::InputRecall input_recall_;

    QVBoxLayout *top_rows_ = nullptr;
    QHBoxLayout *top_first_row_ = nullptr;
    QWidget *top_tools_ = nullptr;
    bool tools_below_ = false;
    QLineEdit *entry_ = nullptr;
    QPushButton *fetch_button_ = nullptr;
    QPushButton *clipboard_button_ = nullptr;
    QPushButton *audio_button_ = nullptr;
    QPushButton *anki_button_ = nullptr;
    QFrame *lemma_picker_ = nullptr;
    QFrame *register_picker_ = nullptr;
    QScrollBar *horizontal_scrollbar_ = nullptr;
    ui::ColumnRuler *ruler_ = nullptr;
    ui::TableView *table_view_ = nullptr;
    QScrollBar *vertical_scrollbar_ = nullptr;
    QLabel *table_note_ = nullptr;
    QLabel *headword_line_ = nullptr;
    QLabel *forms_line_ = nullptr;
    QHBoxLayout *heading_row_ = nullptr;  // the headword line, and the forms line when beside it
    bool forms_beside_ = false;
    QVBoxLayout *table_column_ = nullptr;
    StatusLine *status_ = nullptr;

    Pickers *pickers_ = nullptr;
    Pronunciation *pronunciation_ = nullptr;
    ClipboardWatch *clipboard_watch_ = nullptr;
    AnkiExport *anki_export_ = nullptr;

    // The trimmed input of the command under way and of the table shown: a register choice
    // works on the shown table's input, whatever the entry holds by then.
    QString command_input_;
    QString shown_input_;

    bool user_resized_ = false;
    QSize fitted_size_;  // the size the window last gave itself
    bool adjusting_size_ = false;
    bool first_frame_done_ = false;
};

}  // namespace velmora::ui
