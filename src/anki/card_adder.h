#pragma once
// Adding one card to Anki through AnkiConnect, as one job: checks first, then writes, so that
// a failure adds nothing half-way.
//   version; modelNames (and modelFieldNames when our note type is there: other fields stop
//   the job before anything is written); deckNames and a deck chosen by the user when the run
//   has none yet (deck_needed, then use_deck); createDeck when the chosen deck is missing;
//   createModel when our note type is; canAddNotesWithErrorDetail (canAddNotes where the
//   add-on is too old for it), so that a duplicate is known before anything of it is stored;
//   the recording's download; storeMediaFile; addNote.
// Nothing is retried. A recording is stored only once every check has passed, right before
// its note; AnkiConnect has no way to store both in one step, so only an addNote failing after
// the checks could leave the file without its note.

#include "anki/anki_card.h"
#include "anki/anki_connect.h"
#include "anki/anki_error.h"
#include "services/http_client.h"

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace velmora::anki {

struct CardRequest {
    Card card;                      // its 発音 field is set when the recording is stored
    QString lemma;                  // names the recording's file
    std::optional<QUrl> audio_url;  // as the lemma service gave it
    std::optional<QString> deck;    // the run's deck, once chosen
};

// The note of a card, as addNote and the checks take it.
QJsonObject note_json(const Card &card, const QString &deck);
// The note type, as createModel takes it.
QJsonObject create_model_params();

class CardAdder : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        enum class Kind { Added, Failed, Cancelled };
        Kind kind = Kind::Cancelled;
        QString deck;                    // the deck used (Added), or chosen before the failure
        qint64 note_id = 0;              // Added
        std::optional<AnkiError> error;  // Failed
    };

    // `recordings` downloads the recording (the services' client: its trust and its
    // lemma service root and audio time-out).
    CardAdder(AnkiConnect &anki, services::HttpClient &recordings, CardRequest request, QObject *parent = nullptr);
    ~CardAdder() override;

    void start();
    // After deck_needed: the deck to add to (created when it is not among the decks listed),
    // or none: the job ends, Cancelled, having written nothing.
    void use_deck(const std::optional<QString> &deck);

    bool is_finished() const { return finished_; }
    const Outcome &outcome() const { return outcome_; }
    // The card as sent, its 発音 naming the file as Anki stored it.
    const Card &card() const { return request_.card; }

signals:
    // The run has no deck yet: these are the collection's decks.
    void deck_needed(const QStringList &decks);
    void finished();

private:
    using Step = void (CardAdder::*)(const QJsonValue &);
    // Sends `action`; its result goes to `next`, an error ends the job (unless `on_error`
    // takes it and returns true).
    void send(const QString &action, const QJsonObject &params, Step next,
              bool (CardAdder::*on_error)(const AnkiError &) = nullptr);
    void fail(AnkiError error);
    void done(Outcome::Kind kind);

    void after_version(const QJsonValue &result);
    void after_model_names(const QJsonValue &result);
    void after_model_fields(const QJsonValue &result);
    void choose_deck();
    void after_deck_names(const QJsonValue &result);
    void ensure_deck();
    void ensure_model(const QJsonValue & = {});
    void check_duplicate(const QJsonValue & = {});
    bool fall_back_to_can_add_notes(const AnkiError &error);
    void after_can_add(const QJsonValue &result);
    void after_can_add_old(const QJsonValue &result);
    void fetch_recording_then_store();
    void after_store_media(const QJsonValue &result);
    void add_note(const QJsonValue & = {});
    void after_add_note(const QJsonValue &result);

    AnkiConnect &anki_;
    services::HttpClient &recordings_;
    CardRequest request_;
    bool model_exists_ = false;
    QStringList decks_;
    AnkiCallPtr call_;
    services::HttpJobPtr recording_job_;
    QByteArray recording_type_;
    bool finished_ = false;
    Outcome outcome_;
};

}  // namespace velmora::anki
