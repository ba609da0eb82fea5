#pragma once
// «Anki に追加» and «ファイルに保存…»: a card of the table on screen, into Anki through
// AnkiConnect (anki/card_adder.h) or appended to a file that Anki imports (anki/import_file.h).
// It follows what the window shows from the controller's signals (the headword line, the
// table, the recording, the lookup's input), keeps the button enabled exactly while a table is
// shown, asks for the run's deck on its first card, and words every outcome in the status line
// or a dialog (messages.h), with the English description in the dialog's details. Nothing is
// retried behind the user's back.

#include "anki/anki_card.h"
#include "anki/anki_connect.h"
#include "anki/card_adder.h"
#include "anki/import_file.h"
#include "ui/dialogs.h"

#include "lookup/lookup_controller.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDialog;
class QFileDialog;
class QPushButton;
class QWidget;

namespace velmora::ui {

class AnkiExport : public QObject {
    Q_OBJECT
public:
    // `button` is the window's «Anki に追加»; `window` parents the dialogs; `set_status` writes
    // the status line. Two clients: the program's `http` for the recording (its trust and
    // limits), and a loopback-only one of its own for AnkiConnect at config.anki_connect.
    AnkiExport(QPushButton *button, QWidget *window, Dialogs &dialogs, lookup::LookupController &controller,
               services::HttpClient &http, const services::ServiceConfig &config,
               std::function<void(const QString &)> set_status, QObject *parent = nullptr);
    ~AnkiExport() override;

    // The window shows `table`, highlighted for `input`, whose forms are `form_names`: the
    // card the button would add. (The window tells it, so that the card and the forms line
    // name the same input and forms.)
    void table_shown(const table::BuiltTable &table, const QString &input, const QStringList &form_names);

    // The button: adds a card of the entry shown.
    void add_card();
    // «ファイルに保存…»: asks for a file and appends the card of the entry shown.
    void save_to_file();
    // The table's context menu item for save_to_file; the window gives it its place.
    QAction *save_action() const { return save_action_; }
    // The same as the button, for the table's context menu (where a small screen has no room
    // for the button in the top bar).
    QAction *add_action() const { return add_action_; }

    // The source of the card the button would add now (none while no table is shown).
    const std::optional<anki::CardSource> &shown() const { return shown_; }
    // The deck chosen for this run.
    const std::optional<QString> &deck() const { return deck_; }
    bool busy() const { return adder_ != nullptr || saving_; }

signals:
    // A dialog of ours has been closed (the window puts the focus back in the entry).
    void dialog_closed();
    // A card was added to `deck` / appended to the file `path`; or an attempt ended without.
    void card_added(const QString &deck);
    void card_saved(const QString &path);
    void attempt_ended();

private:
    // What a card is made of, taken when the user asked for it.
    struct Attempt {
        anki::CardSource source;
        std::optional<QUrl> audio_url;
    };
    void nothing_shown();
    void update_button();
    void on_deck_needed(const QStringList &decks);
    void on_adder_finished();
    void show_failure(const anki::AnkiError &error);
    // «Anki で表示»: the browser of Anki, searching for the card's note.
    void browse(const QString &query);
    // A message box with OK (the default) and a second button that runs `action`.
    void offer(DialogKind kind, const QString &message, const QString &details, const QString &action_text,
               std::function<void()> action);
    void choose_file(const Attempt &attempt);
    void append_to(const QString &path, const Attempt &attempt);
    void end_saving(const QString &path, const std::optional<anki::ImportFileError> &error);

    QPushButton *button_;
    QWidget *window_;
    Dialogs &dialogs_;
    lookup::LookupController &controller_;
    services::HttpClient &http_;
    std::function<void(const QString &)> set_status_;
    anki::AnkiConnect anki_;
    QAction *save_action_;
    QAction *add_action_;

    std::optional<pages::HeadwordLine> headword_;
    std::optional<anki::CardSource> shown_;
    std::optional<QUrl> shown_audio_;

    std::optional<QString> deck_;
    std::unique_ptr<anki::CardAdder> adder_;
    std::optional<Attempt> attempt_;  // of the last card sent to Anki
    anki::AnkiCallPtr browse_call_;
    bool saving_ = false;
    services::HttpJobPtr recording_job_;
};

}  // namespace velmora::ui
