/*
 * Turns the table on screen into an Anki card and sends it along one of two asynchronous routes:
 * add_card hands it to a CardAdder, and save_to_file asks for a path and appends the card to an
 * import file. Both work from copies of shown_ and shown_audio_ taken at the start, so a later
 * lookup does not change a card under way. adder_ and saving_ make up busy(), which allows one
 * attempt at a time; update_button must run after either of them or shown_ changes. A failed add
 * can lead on to choose_file or browse through a second button in its message box.
 */
#include "ui/anki_export.h"

#include "anki/import_file.h"
#include "anki/recording_fetch.h"
#include "table/headword_text.h"
#include "text/unicode_text.h"
#include "ui/message_box_dialogs.h"
#include "ui/messages.h"
#include "ui/outside_text.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::ui {

namespace {

// Error strings of the add-on are outside text: a dialog shows at most this much of one.
constexpr qsizetype MAX_ERROR_CHARS = 300;

// Falls back to the user's input when the entry has no headword line. Both routes use this, so the
// adder's request and the recording's file name are based on the same word.
QString lemma_of(const anki::CardSource &source)
{
    return source.headword ? text::strip_accents(source.headword->headword) : source.input;
}

}  // namespace

AnkiExport::AnkiExport(QPushButton *button, QWidget *window, Dialogs &dialogs, lookup::LookupController &controller,
                       services::HttpClient &http, const services::ServiceConfig &config,
                       std::function<void(const QString &)> set_status, QObject *parent)
    : QObject(parent),
      button_(button),
      window_(window),
      dialogs_(dialogs),
      controller_(controller),
      http_(http),
      set_status_(std::move(set_status)),
      anki_(config.anki_connect, config),
      save_action_(new QAction(messages::save_to_file, this)),
      add_action_(new QAction(messages::anki_button, this))
{
    save_action_->setObjectName(QStringLiteral("anki_save_action"));
    add_action_->setObjectName(QStringLiteral("anki_add_action"));
    connect(add_action_, &QAction::triggered, this, &AnkiExport::add_card);
    connect(button_, &QPushButton::clicked, this, &AnkiExport::add_card);
    connect(save_action_, &QAction::triggered, this, &AnkiExport::save_to_file);

    using lookup::LookupController;
    // table_shown reads headword_ when it builds the card source, so this signal has to arrive
    // before the table does. nothing_shown leaves headword_ alone; only this signal changes it.
    connect(&controller_, &LookupController::headword_shown, this,
            [this](const std::optional<pages::HeadwordLine> &line) { headword_ = line; });
    connect(&controller_, &LookupController::table_withdrawn, this, &AnkiExport::nothing_shown);
    connect(&controller_, &LookupController::lemma_choices, this, &AnkiExport::nothing_shown);
    update_button();
}

AnkiExport::~AnkiExport() = default;

void AnkiExport::table_shown(const table::BuiltTable &table, const QString &input, const QStringList &form_names)
{
    // A table that carries a notice gives no card, so it also clears the source of the table shown
    // before it.
    if (table.notice)
        return nothing_shown();
    anki::CardSource source;
    source.headword = headword_;
    source.headword_text = headword_ ? table::headword_text(*headword_) : QString();
    source.input = input;
    source.form_names = form_names;
    source.table = table;
    shown_ = std::move(source);
    // The controller says the recording of the table just before the table.
    shown_audio_ = controller_.current_audio_url();
    update_button();
}

// The recording goes together with the source, so an old recording cannot end up on a later card.
void AnkiExport::nothing_shown()
{
    shown_.reset();
    shown_audio_.reset();
    update_button();
}

// Sets the button and both menu actions from the same condition. If a new table arrives while a
// save is running, shown_ is filled but all three stay disabled; the call made after saving_ is
// cleared then enables them for the new table.
void AnkiExport::update_button()
{
    button_->setEnabled(shown_.has_value() && !busy());
    save_action_->setEnabled(shown_.has_value() && !busy());
    add_action_->setEnabled(shown_.has_value() && !busy());
}

void AnkiExport::add_card()
{
    // The method is public and can be called while the button is disabled, so it checks the same
    // condition itself.
    if (!shown_ || busy())
        return;
    set_status_(messages::anki_adding);
    anki::CardRequest request;
    request.card = anki::build_card(*shown_);
    request.lemma = lemma_of(*shown_);
    request.audio_url = shown_audio_;
    request.deck = deck_;
    // Kept for show_failure, which may need to save this card to a file or search for it after
    // shown_ has moved on to another table.
    attempt_ = Attempt{*shown_, shown_audio_};
    adder_ = std::make_unique<anki::CardAdder>(anki_, http_, std::move(request));
    connect(adder_.get(), &anki::CardAdder::deck_needed, this, &AnkiExport::on_deck_needed);
    connect(adder_.get(), &anki::CardAdder::finished, this, &AnkiExport::on_adder_finished);
    // adder_ is set by now, so busy() is true and this disables the button before the work starts.
    // The signals are connected before start() too, so none sent during that call is missed.
    update_button();
    adder_->start();
}

// Asks for a deck without blocking: open() returns at once and the answer reaches the waiting
// adder through use_deck when the dialog finishes. Cancelling, or leaving the name blank, passes
// no deck.
void AnkiExport::on_deck_needed(const QStringList &decks)
{
    auto *dialog = new QDialog(window_);
    dialog->setObjectName(QStringLiteral("anki_deck_dialog"));
    dialog->setWindowTitle(messages::title_anki);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    auto *label = new QLabel(messages::anki_choose_deck, dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    auto *choice = new QComboBox(dialog);
    choice->setObjectName(QStringLiteral("anki_deck_choice"));
    // Editable, so a new deck can be named; ウクライナ語 first, as the default.
    choice->setEditable(true);
    // Text typed into the box is read with currentText() on closing, so it need not become an item
    // of the list.
    choice->setInsertPolicy(QComboBox::NoInsert);
    choice->addItem(messages::anki_default_deck);
    for (const QString &deck : decks)
        if (deck != messages::anki_default_deck)
            choice->addItem(deck);
    choice->setCurrentIndex(0);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(label);
    layout->addWidget(choice);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // finished comes for both OK and Cancel, so the adder gets an answer either way and is not
    // left waiting.
    connect(dialog, &QDialog::finished, this, [this, dialog, choice](int result) {
        std::optional<QString> deck;
        if (result == QDialog::Accepted)
            deck = text::trim_spaces(choice->currentText());
        // A name made only of spaces is trimmed to an empty string and counts as no choice, the
        // same as Cancel.
        if (deck && deck->isEmpty())
            deck.reset();
        emit dialog_closed();
        if (adder_)
            adder_->use_deck(deck);
        Q_UNUSED(dialog);
    });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    choice->setFocus(Qt::OtherFocusReason);
}

void AnkiExport::on_adder_finished()
{
    // Releasing the pointer makes busy() false, so the update_button call below can enable the
    // button again, and a new attempt can start while a failure dialog is open.
    anki::CardAdder *adder = adder_.release();
    adder->deleteLater();  // not inside its own signal
    // Reading the adder here is still valid, because deleteLater waits for the event loop. The
    // outcome is copied, so the rest of the method does not depend on the adder's lifetime.
    const anki::CardAdder::Outcome outcome = adder->outcome();
    // A deck once chosen is the run's, whatever became of the card.
    if (!outcome.deck.isEmpty())
        deck_ = outcome.deck;
    update_button();
    using Kind = anki::CardAdder::Outcome::Kind;
    switch (outcome.kind) {
    case Kind::Added:
        set_status_(messages::anki_added(outcome.deck));
        emit card_added(outcome.deck);
        break;
    case Kind::Cancelled:
        set_status_(messages::anki_cancelled);
        break;
    case Kind::Failed:
        // The status is settled before the dialog opens.
        set_status_(messages::anki_not_added);
        show_failure(outcome.error.value_or(anki::AnkiError{}));
        break;
    }
    // Sent for all three kinds, so after a success it follows card_added.
    emit attempt_ended();
}

// Chooses the dialog for an error. A missing Anki and a duplicate card get a box with a second
// button, because the user can still do something about the card; the other kinds are only
// reported. The error's own description goes into the details each time.
void AnkiExport::show_failure(const anki::AnkiError &error)
{
    using Kind = anki::AnkiError::Kind;
    switch (error.kind) {
    case Kind::NotRunning: {
        // The action runs only when the box closes, so the lambda carries its own copy of the
        // attempt rather than reading attempt_ at that time.
        const Attempt attempt = attempt_.value_or(Attempt{});
        offer(DialogKind::Error, messages::anki_not_running + u'\n' + messages::anki_or_save, error.description,
              messages::save_to_file, [this, attempt] { choose_file(attempt); });
        return;
    }
    case Kind::Duplicate: {
        // Built from the card of the attempt, not from shown_, so the search is for the note that
        // was refused even if another table is now on screen.
        const QString query = attempt_ ? anki::browse_query(anki::build_card(attempt_->source)) : QString();
        offer(DialogKind::Information, messages::anki_duplicate, error.description, messages::show_in_anki,
              [this, query] { browse(query); });
        return;
    }
    case Kind::ApiKeyRequired:
        return dialogs_.show(DialogKind::Error, messages::title_anki, messages::anki_api_key, error.description);
    case Kind::UnsupportedAction:
        return dialogs_.show(DialogKind::Error, messages::title_anki, messages::anki_old_addon, error.description);
    case Kind::NoteTypeFields:
        return dialogs_.show(DialogKind::Error, messages::title_anki,
                             messages::anki_note_type_fields(anki::NOTE_TYPE, anki::FIELD_NAMES), error.description);
    case Kind::Recording:
        return dialogs_.show(DialogKind::Error, messages::title_anki, messages::anki_recording_failed,
                             error.description);
    // Only the message text is shortened; the details receive the full description.
    case Kind::Other:
        return dialogs_.show(DialogKind::Error, messages::title_anki,
                             messages::anki_other(cut_in_the_middle(error.description, MAX_ERROR_CHARS)),
                             error.description);
    }
}

// Opens Anki's browser with the query. The call is not part of busy(), so cards can still be added
// or saved while it runs. Success changes nothing in the status line; an error goes back through
// show_failure.
void AnkiExport::browse(const QString &query)
{
    // Only on the user's word, once: nothing is retried.
    browse_call_ = anki_.call(QStringLiteral("guiBrowse"), {{QStringLiteral("query"), query}});
    anki::AnkiCall *call = browse_call_.get();
    connect(call, &anki::AnkiCall::finished, this, [this, call] {
        const anki::AnkiResult result = call->result();
        // The handler runs inside the call's own signal, so deletion is put off to the event loop.
        // The result was copied above and stays usable.
        browse_call_.release()->deleteLater();
        if (const anki::AnkiError *error = std::get_if<anki::AnkiError>(&result)) {
            set_status_(messages::anki_not_added);
            attempt_.reset();  // nothing to save: the card is in Anki already
            show_failure(*error);
        }
    });
}

void AnkiExport::offer(DialogKind kind, const QString &message, const QString &details, const QString &action_text,
                       std::function<void()> action)
{
    QMessageBox *box = make_message_box(kind == DialogKind::Information ? DialogKind::Information : DialogKind::Error,
                                        messages::title_anki, message, details, window_);
    box->setObjectName(QStringLiteral("anki_message_box"));
    QPushButton *second = box->addButton(action_text, QMessageBox::ActionRole);
    second->setObjectName(QStringLiteral("anki_second_choice"));
    box->setDefaultButton(QMessageBox::Ok);
    connect(box, &QMessageBox::finished, this, [this, box, second, action = std::move(action)] {
        // Only a click on the second button counts; closing the box with OK or Escape leaves the
        // action unrun.
        const bool chosen = box->clickedButton() == second;
        // Sent before the action runs, because the action may open the file dialog. The other
        // order would let the window pull the focus back to the entry after that dialog had
        // opened.
        emit dialog_closed();
        if (chosen)
            action();
    });
    box->open();
}

void AnkiExport::save_to_file()
{
    if (!shown_ || busy())
        return;
    choose_file(Attempt{*shown_, shown_audio_});
}

void AnkiExport::choose_file(const Attempt &attempt)
{
    // The second button of a failure box leads here without passing save_to_file, and another
    // attempt may have started while that box was open.
    if (busy())
        return;
    auto *dialog = new QFileDialog(window_, messages::title_anki_file, QDir::homePath(), messages::anki_file_filter);
    dialog->setObjectName(QStringLiteral("anki_file_dialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // A card is appended: the file is never replaced, so there is nothing to confirm.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    // A name typed without an extension gets this one: "cards" becomes "cards.txt".
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Set from the moment the dialog opens until the save ends, so no other card can be started
    // meanwhile. Every way out has to clear it and call update_button, or the button stays
    // disabled: the cancel branch below, the failed download in append_to, and end_saving.
    saving_ = true;
    update_button();
    connect(dialog, &QFileDialog::finished, this, [this, dialog, attempt](int result) {
        const QStringList files = dialog->selectedFiles();
        emit dialog_closed();
        if (result != QDialog::Accepted || files.isEmpty()) {
            saving_ = false;
            update_button();
            emit attempt_ended();
            return;
        }
        append_to(files.first(), attempt);
    });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

// Writes the card once a path is chosen. Without a recording it finishes within this call; with
// one, it starts the download and the handler below writes the file later. saving_ is still true
// on entry.
void AnkiExport::append_to(const QString &path, const Attempt &attempt)
{
    // Refused before the recording is downloaded: nothing is fetched for a file we will not write.
    if (const std::optional<anki::ImportFileError> refused = anki::check_import_file(path))
        return end_saving(path, refused);
    set_status_(messages::anki_saving);
    const anki::Card card = anki::build_card(attempt.source);
    if (!attempt.audio_url)
        return end_saving(path, anki::append_to_import_file(path, card, std::nullopt));
    const services::ServiceConfig &config = http_.config();
    recording_job_ = anki::fetch_recording(http_, *attempt.audio_url, config.lemma_service_root,
                                           config.audio_timeout_ms);
    const QString lemma = lemma_of(attempt.source);
    // path, card and lemma are captured by value, because the handler runs after this method has
    // returned and its arguments and locals are gone.
    connect(recording_job_.get(), &services::HttpJob::finished, this, [this, path, card, lemma] {
        const services::HttpJobPtr job = std::move(recording_job_);
        // If the download fails, nothing is appended: the card is not saved without its recording.
        if (const std::optional<services::HttpError> &error = job->error()) {
            saving_ = false;
            update_button();
            set_status_(messages::anki_not_saved);
            dialogs_.show(DialogKind::Error, messages::title_anki_file, messages::anki_file_recording_failed,
                          error->description());
            emit attempt_ended();
            return;
        }
        const anki::MediaFile media{anki::recording_file_name(lemma, job->response().content_type),
                                    job->response().body};
        end_saving(path, anki::append_to_import_file(path, card, media));
    });
}

// Common end of a save, where an empty error means success. saving_ is cleared before any signal
// is sent, so a receiver that asks busy() gets false.
void AnkiExport::end_saving(const QString &path, const std::optional<anki::ImportFileError> &error)
{
    saving_ = false;
    update_button();
    if (!error) {
        // Native separators are for display only; card_saved passes the path unchanged.
        set_status_(messages::anki_saved(QDir::toNativeSeparators(path)));
        emit card_saved(path);
    } else {
        set_status_(messages::anki_not_saved);
        dialogs_.show(DialogKind::Error, messages::title_anki_file,
                      error->kind == anki::ImportFileError::Kind::Foreign ? messages::anki_file_foreign
                                                                          : messages::anki_file_failed,
                      error->description);
    }
    emit attempt_ended();
}

}  // namespace velmora::ui
