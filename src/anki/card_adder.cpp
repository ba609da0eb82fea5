/*
 * Adds one card to Anki through a chain of AnkiConnect requests, each sent from the handler of the
 * answer before it. The order is version, note type and its fields, deck, creation of what is
 * lacking, duplicate check, recording, and the note itself. send() carries each step: it passes a
 * result to the next member function and an error to an optional handler or to fail(). The chain
 * pauses at deck_needed when the request names no deck, and use_deck resumes it. Each way out goes
 * through done(), which reports the outcome once.
 */
#include "anki/card_adder.h"

#include "anki/recording_fetch.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace velmora::anki {

QJsonObject note_json(const Card &card, const QString &deck)
{
    // Fields are sent by name, so their order in the learner's note type does not matter. A card
    // with too few fields sends empty strings for the rest.
    QJsonObject fields;
    for (qsizetype i = 0; i < FIELD_NAMES.size(); ++i)
        fields.insert(FIELD_NAMES[i], card.fields.value(i));
    return QJsonObject{
        {QStringLiteral("deckName"), deck},
        {QStringLiteral("modelName"), NOTE_TYPE},
        {QStringLiteral("fields"), fields},
        {QStringLiteral("tags"), QJsonArray::fromStringList(card.tags)},
        // No duplicates, checked over the whole collection as Anki does by default: a word
        // met again in another deck is the same card.
        {QStringLiteral("options"), QJsonObject{{QStringLiteral("allowDuplicate"), false}}},
    };
}

QJsonObject create_model_params()
{
    // The order given here makes the headword the first field, the one Anki compares to find
    // duplicates. The template names must match these field names, which is why both come from
    // FIELD_NAMES.
    return QJsonObject{
        {QStringLiteral("modelName"), NOTE_TYPE},
        {QStringLiteral("inOrderFields"), QJsonArray::fromStringList(FIELD_NAMES)},
        {QStringLiteral("css"), note_css()},
        {QStringLiteral("isCloze"), false},
        {QStringLiteral("cardTemplates"),
         QJsonArray{QJsonObject{{QStringLiteral("Name"), QStringLiteral("Velmora")},
                                {QStringLiteral("Front"), front_template()},
                                {QStringLiteral("Back"), back_template()}}}},
    };
}

namespace {

AnkiError unexpected(const QString &action, const QString &what)
{
    return {AnkiError::Kind::Other, QStringLiteral("AnkiConnect (%1): unexpected result: %2").arg(action, what)};
}

// All or nothing: a single item that is not a string makes the whole answer invalid. An empty
// array is valid and gives an empty list.
std::optional<QStringList> string_list(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList strings;
    const QJsonArray items = value.toArray();
    for (const QJsonValue item : items) {
        if (!item.isString())
            return std::nullopt;
        strings << item.toString();
    }
    return strings;
}

}  // namespace

CardAdder::CardAdder(AnkiConnect &anki, services::HttpClient &recordings, CardRequest request, QObject *parent)
    : QObject(parent), anki_(anki), recordings_(recordings), request_(std::move(request))
{
    // Set at once, so that an outcome that fails early also names the deck.
    if (request_.deck)
        outcome_.deck = *request_.deck;
}

CardAdder::~CardAdder() = default;

void CardAdder::start() { send(QStringLiteral("version"), {}, &CardAdder::after_version); }

// `next` gets the result of a successful answer. `on_error`, when given, sees an error first and
// returns true if it has taken over, usually by sending something else; on false the run fails
// with that error. One request is under way at a time, held in call_.
void CardAdder::send(const QString &action, const QJsonObject &params, Step next,
                     bool (CardAdder::*on_error)(const AnkiError &))
{
    call_ = anki_.call(action, params);
    AnkiCall *call = call_.get();
    connect(call, &AnkiCall::finished, this, [this, call, next, on_error] {
        // Copied, so the steps that follow do not depend on a call that is on its way out.
        const AnkiResult result = call->result();
        // This has to come before the next step, which puts a new call into call_: still owned
        // there, the old one would be destroyed while it is emitting finished().
        call_.release()->deleteLater();  // not inside its own signal
        if (const AnkiError *error = std::get_if<AnkiError>(&result)) {
            if (on_error && (this->*on_error)(*error))
                return;
            return fail(*error);
        }
        (this->*next)(std::get<QJsonValue>(result));
    });
}

void CardAdder::fail(AnkiError error)
{
    outcome_.error = std::move(error);
    done(Outcome::Kind::Failed);
}

void CardAdder::done(Outcome::Kind kind)
{
    if (finished_)
        return;
    // Set before the signal, so a receiver that calls use_deck from its slot is ignored.
    finished_ = true;
    outcome_.kind = kind;
    emit finished();
}

// A result that is no number is refused like an old version. With version 6 needed, 5 fails here,
// before anything in the collection has been touched, while 6 and above go on.
void CardAdder::after_version(const QJsonValue &result)
{
    // The add-on answers with the newest version it speaks; every action here is version 6's.
    if (!result.isDouble() || result.toInt() < ANKI_CONNECT_VERSION)
        return fail({AnkiError::Kind::UnsupportedAction,
                     QStringLiteral("AnkiConnect speaks version %1 of its protocol; this program needs version %2")
                         .arg(result.toVariant().toString())
                         .arg(ANKI_CONNECT_VERSION)});
    send(QStringLiteral("modelNames"), {}, &CardAdder::after_model_names);
}

void CardAdder::after_model_names(const QJsonValue &result)
{
    const std::optional<QStringList> names = string_list(result);
    if (!names)
        return fail(unexpected(QStringLiteral("modelNames"), QStringLiteral("not a list of names")));
    model_exists_ = names->contains(NOTE_TYPE);
    // Without the note type there are no fields to compare; it is created later, in ensure_model,
    // once the deck is settled.
    if (!model_exists_)
        return choose_deck();
    send(QStringLiteral("modelFieldNames"), {{QStringLiteral("modelName"), NOTE_TYPE}}, &CardAdder::after_model_fields);
}

void CardAdder::after_model_fields(const QJsonValue &result)
{
    const std::optional<QStringList> fields = string_list(result);
    if (!fields)
        return fail(unexpected(QStringLiteral("modelFieldNames"), QStringLiteral("not a list of names")));
    // The learner may have reordered the fields in Anki; what matters is that each of ours is
    // there and nothing else is.
    const QSet<QString> have(fields->begin(), fields->end());
    const QSet<QString> ours(FIELD_NAMES.begin(), FIELD_NAMES.end());
    // Sets ignore order but also fold repeated names, so the sizes are compared too. A missing or
    // additional field stops the run, and the learner's note type is left as it is.
    if (have != ours || fields->size() != FIELD_NAMES.size())
        return fail({AnkiError::Kind::NoteTypeFields,
                     QStringLiteral("the note type \"%1\" in Anki has the fields %2, not %3")
                         .arg(NOTE_TYPE, fields->join(QStringLiteral(", ")), FIELD_NAMES.join(QStringLiteral(", ")))});
    choose_deck();
}

void CardAdder::choose_deck()
{
    // A deck given with the request skips both deckNames and createDeck, so it is taken to exist
    // in Anki.
    if (request_.deck)
        return ensure_model();
    send(QStringLiteral("deckNames"), {}, &CardAdder::after_deck_names);
}

void CardAdder::after_deck_names(const QJsonValue &result)
{
    const std::optional<QStringList> decks = string_list(result);
    if (!decks)
        return fail(unexpected(QStringLiteral("deckNames"), QStringLiteral("not a list of names")));
    // Kept before the signal, because a slot may answer with use_deck at once, and ensure_deck
    // then looks in this list. No request is under way from here until that answer comes.
    decks_ = *decks;
    emit deck_needed(decks_);
}

void CardAdder::use_deck(const std::optional<QString> &deck)
{
    // The first answer counts: a deck once set, by the request or by an earlier call, is not
    // replaced.
    if (finished_ || request_.deck)
        return;
    // No deck and a name of nothing but spaces both mean that the learner backed out. Nothing has
    // been created in Anki by then.
    if (!deck || deck->trimmed().isEmpty())
        return done(Outcome::Kind::Cancelled);
    request_.deck = deck->trimmed();
    outcome_.deck = *request_.deck;
    ensure_deck();
}

void CardAdder::ensure_deck()
{
    // The comparison is exact, capitals included; a name that is not in the list is created.
    if (decks_.contains(*request_.deck))
        return ensure_model();
    send(QStringLiteral("createDeck"), {{QStringLiteral("deck"), *request_.deck}}, &CardAdder::ensure_model);
}

// Reached directly or as the step after createDeck, whose result is not needed: an error would
// have ended the run in send().
void CardAdder::ensure_model(const QJsonValue &)
{
    if (model_exists_)
        return check_duplicate();
    // Set ahead of the answer; should createModel fail, the run ends and the flag is not read
    // again.
    model_exists_ = true;
    send(QStringLiteral("createModel"), create_model_params(), &CardAdder::check_duplicate);
}

// Asked before the recording is fetched, so a refused note costs no download and leaves no file in
// the media folder. The Recording field does not yet name the stored file, which is no matter for
// a check on the first field.
void CardAdder::check_duplicate(const QJsonValue &)
{
    send(QStringLiteral("canAddNotesWithErrorDetail"),
         {{QStringLiteral("notes"), QJsonArray{note_json(request_.card, *request_.deck)}}}, &CardAdder::after_can_add,
         &CardAdder::fall_back_to_can_add_notes);
}

bool CardAdder::fall_back_to_can_add_notes(const AnkiError &error)
{
    // Older add-ons know only canAddNotes, which says whether but not why.
    if (error.kind != AnkiError::Kind::UnsupportedAction)
        return false;
    // The same note is asked about, but the answer has another shape: [true] here, [{"canAdd":
    // true}] from the newer action. Hence the separate handler.
    send(QStringLiteral("canAddNotes"),
         {{QStringLiteral("notes"), QJsonArray{note_json(request_.card, *request_.deck)}}},
         &CardAdder::after_can_add_old);
    return true;
}

void CardAdder::after_can_add(const QJsonValue &result)
{
    // Reading ahead of the checks is harmless: for an answer that is no array, or an empty one,
    // this is an empty object, and the test for a boolean turns it away.
    const QJsonObject verdict = result.toArray().at(0).toObject();
    if (!result.isArray() || result.toArray().size() != 1 || !verdict.value(u"canAdd").isBool())
        return fail(unexpected(QStringLiteral("canAddNotesWithErrorDetail"), QStringLiteral("not one verdict")));
    if (!verdict.value(u"canAdd").toBool()) {
        const QString why = verdict.value(u"error").toString();
        const AnkiError::Kind kind = error_kind(why);
        // Of the kinds error_kind can give, just Duplicate is kept. The request itself succeeded,
        // so the others would mislead the window here.
        return fail({kind == AnkiError::Kind::Duplicate ? kind : AnkiError::Kind::Other,
                     QStringLiteral("AnkiConnect (canAddNotesWithErrorDetail): ") + why});
    }
    fetch_recording_then_store();
}

void CardAdder::after_can_add_old(const QJsonValue &result)
{
    const QJsonArray verdicts = result.toArray();
    if (!result.isArray() || verdicts.size() != 1 || !verdicts.at(0).isBool())
        return fail(unexpected(QStringLiteral("canAddNotes"), QStringLiteral("not one verdict")));
    // The deck and the note type exist and the first field is never empty, so the one reason
    // left for a no is a note with the same first field.
    if (!verdicts.at(0).toBool())
        return fail(
            {AnkiError::Kind::Duplicate,
             QStringLiteral("AnkiConnect (canAddNotes): the note cannot be added; with its deck and note type in "
                            "place and its first field filled, that means a duplicate")});
    fetch_recording_then_store();
}

void CardAdder::fetch_recording_then_store()
{
    // An entry without a recording goes straight to the note, and its sound field stays as the
    // card was built.
    if (!request_.audio_url)
        return add_note();
    const services::ServiceConfig &config = recordings_.config();
    recording_job_ = fetch_recording(recordings_, *request_.audio_url, config.lemma_service_root,
                                     config.audio_timeout_ms);
    connect(recording_job_.get(), &services::HttpJob::finished, this, [this] {
        const services::HttpJobPtr job = std::move(recording_job_);
        // A recording that cannot be had ends the run: the note is not added without it.
        if (const std::optional<services::HttpError> &error = job->error())
            return fail({AnkiError::Kind::Recording, error->description()});
        recording_type_ = job->response().content_type;
        const QString name = recording_file_name(request_.lemma, recording_type_);
        // JSON cannot hold raw bytes, so the audio travels as Base64, four characters for each
        // three bytes. The extension of the name follows the content type the server gave, not the
        // URL.
        send(QStringLiteral("storeMediaFile"),
             {{QStringLiteral("filename"), name},
              {QStringLiteral("data"), QString::fromLatin1(job->response().body.toBase64())},
              // Another word's recording of the same name stays; Anki gives ours a new name.
              {QStringLiteral("deleteExisting"), false}},
             &CardAdder::after_store_media);
    });
}

void CardAdder::after_store_media(const QJsonValue &result)
{
    // The name Anki answers with may differ from the one asked for, so the card must refer to this
    // one. It is checked because it is about to go into the field's markup; an answer that is no
    // string is refused as well.
    const QString stored = result.toString();
    if (!result.isString() || !is_plain_media_name(stored))
        return fail(unexpected(QStringLiteral("storeMediaFile"), QStringLiteral("not a plain file name")));
    request_.card.fields[Recording] = sound_field(stored);
    add_note();
}

// Reached directly when there is no recording, otherwise after the media file is stored. The note
// again forbids duplicates, so one added since the check comes back as an error, which send()
// hands to fail() with its kind.
void CardAdder::add_note(const QJsonValue &)
{
    send(QStringLiteral("addNote"), {{QStringLiteral("note"), note_json(request_.card, *request_.deck)}},
         &CardAdder::after_add_note);
}

void CardAdder::after_add_note(const QJsonValue &result)
{
    // A null result, with no error beside it, is no number and counts as a failure.
    if (!result.isDouble())
        return fail(unexpected(QStringLiteral("addNote"), QStringLiteral("no note id")));
    // Anki's note ids are times in milliseconds, too large for a 32-bit int but far below 2^53, up
    // to which a double holds each integer exactly.
    outcome_.note_id = qint64(result.toDouble());
    done(Outcome::Kind::Added);
}

}  // namespace velmora::anki
