// Adding a card through AnkiConnect, against the fake add-on on 127.0.0.1 (real sockets) and the
// fake lemma service for the recording (HTTPS with the test CA): the actions sent, in order, and
// what the collection holds afterwards, for a first card, a later one, and every way it can fail.

#include "anki/anki_connect.h"
#include "anki/card_adder.h"
#include "fake_anki_connect.h"
#include "fake_lemma_service.h"
#include "patience.h"
#include "test_pki.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace velmora;
using namespace velmora::testing;
using anki::AnkiError;
using anki::CardAdder;

// The failure table stores this enum in a column, and QTest passes column values through Qt's
// meta-type system.
Q_DECLARE_METATYPE(velmora::anki::AnkiError::Kind)

namespace {

// The length is given because the bytes contain a NUL: without it QByteArray would stop there and
// keep only the first four bytes.
const QByteArray recording("ID3\x03\x00 velmora test recording", 27);

// Goes through the real build_card, so the tests compare against fields made as the program makes
// them. Only the headword varies; input and form name are fixed, so two calls with the same
// headword describe the same card.
anki::Card card_of(const QString &headword)
{
    anki::CardSource source;
    pages::HeadwordLine line;
    line.headword = headword;
    source.headword = line;
    source.headword_text = headword + QStringLiteral(" — іменник");
    source.input = QStringLiteral("книги");
    source.form_names = {QStringLiteral("名詞・単数・生格")};
    return anki::build_card(source);
}

// A port of 127.0.0.1 that nothing listens on.
quint16 closed_port()
{
    // The system picks a free port for the probe, and its destructor stops listening on return.
    // The number is therefore valid, but a connection to it is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

}  // namespace

class TestCardAdder : public QObject {
    Q_OBJECT
private slots:
    // QTest runs init() and cleanup() around each test function and each data row, so no row sees
    // the notes, decks or injected faults of another.
    void init();
    void cleanup();

    void a_first_card_asks_for_the_deck_and_makes_deck_and_note_type();
    void a_later_card_goes_to_the_runs_deck_without_asking();
    void a_card_that_fails_adds_nothing_data();
    void a_card_that_fails_adds_nothing();
    void an_older_add_on_is_asked_with_can_add_notes_data();
    void an_older_add_on_is_asked_with_can_add_notes();
    void a_recording_anki_renamed_is_the_one_the_card_names();
    void choosing_no_deck_writes_nothing();
    void only_the_loopback_is_ever_sent_to_data();
    void only_the_loopback_is_ever_sent_to();
    void a_redirect_is_not_followed();

private:
    // Runs a card to its end; the deck dialog, when asked, is answered with `deck`.
    CardAdder::Outcome add(const anki::CardRequest &request,
                           const std::optional<QString> &deck = QStringLiteral("ウクライナ語"), bool *asked = nullptr,
                           QStringList *offered = nullptr);
    anki::CardRequest request_for(const QString &headword, bool with_recording) const;

    std::unique_ptr<FakeAnkiConnect> fake_;
    std::unique_ptr<FakeLemmaService> lemma_;
    // Fetches recordings from the fake lemma service. Its config() is also reused by the tests
    // that build an AnkiConnect of their own.
    std::unique_ptr<services::HttpClient> recordings_;
    std::unique_ptr<anki::AnkiConnect> client_;
};

void TestCardAdder::init()
{
    fake_ = std::make_unique<FakeAnkiConnect>();
    // Listening comes first, because the client at the end of init() is built from this fake's
    // URL.
    QVERIFY(fake_->listen());
    lemma_ = std::make_unique<FakeLemmaService>();
    lemma_->add_audio(QStringLiteral("/audio/knyha.mp3"), recording);
    services::ServiceConfig config;
    config.lemma_service_base = lemma_->base();
    config.lemma_service_root = lemma_->root();
    // The recording is fetched over TLS, so the client has to accept the test CA that stands
    // behind the fake lemma service.
    config.extra_ca = {TestPki::instance().ca};
    config.declension_timeout_ms = 5000;
    config.audio_timeout_ms = 5000;
    recordings_ = std::make_unique<services::HttpClient>(config);
    client_ = std::make_unique<anki::AnkiConnect>(fake_->url(), config);
}

void TestCardAdder::cleanup()
{
    // Torn down in reverse order of creation: the clients go before the servers they talk to.
    client_.reset();
    recordings_.reset();
    lemma_.reset();
    fake_.reset();
}

// Leaves the deck unset, which makes the adder ask for one; tests that want no question fill it
// in. The lemma stays «книга» whatever the headword, and the expected media file name is built
// from it. Without a recording, audio_url keeps its default value.
anki::CardRequest TestCardAdder::request_for(const QString &headword, bool with_recording) const
{
    anki::CardRequest request;
    request.card = card_of(headword);
    request.lemma = QStringLiteral("книга");
    if (with_recording)
        request.audio_url = lemma_->root().resolved(QUrl(QStringLiteral("/audio/knyha.mp3")));
    return request;
}

// Drives one CardAdder from start to finish and returns its outcome by value, since the adder dies
// with this call. `asked` and `offered` are written only if the deck question comes up, so a
// caller must initialise them itself.
CardAdder::Outcome TestCardAdder::add(const anki::CardRequest &request, const std::optional<QString> &deck, bool *asked,
                                      QStringList *offered)
{
    CardAdder adder(*client_, *recordings_, request);
    connect(&adder, &CardAdder::deck_needed, this, [&](const QStringList &decks) {
        if (asked)
            *asked = true;
        if (offered)
            *offered = decks;
        // The answer is given from inside the deck_needed signal, so the adder must be able to
        // take it before its own emit returns. A nullopt stands for a dialog closed without a
        // choice.
        adder.use_deck(deck);
    });
    // The spy is attached before start(), so no emission is missed. wait() only notices signals
    // that arrive after it is called, so the adder is expected to finish from the event loop and
    // not within start().
    QSignalSpy finished(&adder, &CardAdder::finished);
    adder.start();
    if (!finished.wait(PATIENCE_MS))
        qWarning("the card did not end");
    // On failure QCOMPARE executes a plain `return;`, which does not compile in a function that
    // returns a value. The lambda absorbs it: the failure is recorded and add() still returns an
    // outcome.
    [&] { QCOMPARE(finished.size(), 1); }();
    return adder.outcome();
}

void TestCardAdder::a_first_card_asks_for_the_deck_and_makes_deck_and_note_type()
{
    bool asked = false;
    QStringList offered;
    // The headword carries a combining stress mark (U+0301) and the lemma does not, so the checks
    // below can tell which of the two was used where.
    const anki::CardRequest request = request_for(QStringLiteral("кни\u0301га"), true);
    const CardAdder::Outcome outcome = add(request, QStringLiteral("ウクライナ語"), &asked, &offered);
    QCOMPARE(outcome.kind, CardAdder::Outcome::Kind::Added);
    QCOMPARE(outcome.deck, QStringLiteral("ウクライナ語"));
    QVERIFY(outcome.note_id > 0);
    QVERIFY(asked);
    QCOMPARE(offered, QStringList{QStringLiteral("Default")});
    // The order matters. Both questions about what exists come before anything is created, and the
    // note is checked before the recording is stored, so a refused note leaves no media behind.
    // modelFieldNames is absent because the note type did not exist yet.
    QCOMPARE(fake_->actions(),
             (QStringList{"version", "modelNames", "deckNames", "createDeck", "createModel",
                          "canAddNotesWithErrorDetail", "storeMediaFile", "addNote"}));
    for (const FakeAnkiConnect::Request &sent : fake_->requests()) {
        QCOMPARE(sent.version, 6);
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.content_type, QByteArray("application/json"));
    }
    // The note type: our fields, one card template, front and back.
    QCOMPARE(fake_->models.value(anki::NOTE_TYPE), anki::FIELD_NAMES);
    // The fake keeps the parameters of createModel, so the template is read exactly as it was
    // sent.
    const QJsonArray templates = fake_->model_definitions.value(anki::NOTE_TYPE).value(u"cardTemplates").toArray();
    QCOMPARE(templates.size(), 1);
    const QString front = templates.at(0).toObject().value(u"Front").toString();
    QVERIFY(front.contains(QStringLiteral("{{見出し語}}")) && front.contains(QStringLiteral("{{見出し行}}")));
    // The inflection table must stay off the front; the loop below looks for it on the back.
    QVERIFY(!front.contains(QStringLiteral("{{変化表}}")));
    const QString back = templates.at(0).toObject().value(u"Back").toString();
    for (const QString &field :
         {QStringLiteral("入力形"), QStringLiteral("語形"), QStringLiteral("変化表"), QStringLiteral("発音")})
        QVERIFY2(back.contains(QStringLiteral("{{") + field + QStringLiteral("}}")), qPrintable(field));
    // The deck, the recording, the note.
    QVERIFY(fake_->decks.contains(QStringLiteral("ウクライナ語")));
    // The file is named after the unstressed lemma, not after the headword with its stress mark.
    QCOMPARE(fake_->media.keys(), QStringList{QStringLiteral("velmora_книга.mp3")});
    QCOMPARE(fake_->media.value(QStringLiteral("velmora_книга.mp3")), recording);
    QCOMPARE(fake_->notes.size(), 1);
    const FakeAnkiConnect::Note &note = fake_->notes.first();
    QCOMPARE(note.deck, QStringLiteral("ウクライナ語"));
    QCOMPARE(note.model, anki::NOTE_TYPE);
    QCOMPARE(note.tags, (QStringList{QStringLiteral("velmora"), QStringLiteral("ukrainian")}));
    // Stops one field short: the last one, 発音, is known only once the recording has been stored,
    // so it cannot equal the request and is checked on its own below.
    for (qsizetype i = 0; i < anki::FIELD_NAMES.size() - 1; ++i)
        QCOMPARE(note.fields.value(anki::FIELD_NAMES[i]), request.card.fields[i]);
    QCOMPARE(note.fields.value(QStringLiteral("発音")), QStringLiteral("[sound:velmora_книга.mp3]"));
    // The recording came the recording's way: over https from the lemma service.
    QCOMPARE(lemma_->server().requests().size(), 1);
    QCOMPARE(lemma_->server().requests().first().path, QByteArray("/audio/knyha.mp3"));
}

void TestCardAdder::a_later_card_goes_to_the_runs_deck_without_asking()
{
    QCOMPARE(add(request_for(QStringLiteral("кни\u0301га"), false)).kind, CardAdder::Outcome::Kind::Added);
    // Empties the request log but not the collection, so actions() below lists the second card's
    // calls alone while the first note still counts.
    fake_->clear_log();
    anki::CardRequest second = request_for(QStringLiteral("до\u0301брий"), false);
    // A deck already in the request is what spares the question.
    second.deck = QStringLiteral("ウクライナ語");
    bool asked = false;
    // Had the adder asked after all, the nullopt would have cancelled the card, and the outcome
    // would not be Added.
    const CardAdder::Outcome outcome = add(second, std::nullopt, &asked);
    QCOMPARE(outcome.kind, CardAdder::Outcome::Kind::Added);
    QVERIFY(!asked);
    // Compared with a first card, deckNames, createDeck and createModel are gone and
    // modelFieldNames checks the existing note type. storeMediaFile is missing because this
    // request has no recording.
    QCOMPARE(fake_->actions(),
             (QStringList{"version", "modelNames", "modelFieldNames", "canAddNotesWithErrorDetail", "addNote"}));
    QCOMPARE(fake_->notes.size(), 2);
    QCOMPARE(fake_->notes.last().fields.value(QStringLiteral("見出し語")), QStringLiteral("до\u0301брий"));
    QCOMPARE(fake_->notes.last().fields.value(QStringLiteral("発音")), QString());
}

void TestCardAdder::a_card_that_fails_adds_nothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<AnkiError::Kind>("kind");
    QTest::addColumn<QString>("description");  // a part of it
    QTest::addColumn<QStringList>("actions");

    // The four calls that only read. Rows that expect all of them fail after the note was found
    // addable or not, but before anything is written.
    const QStringList checks{"version", "modelNames", "modelFieldNames", "canAddNotesWithErrorDetail"};
    QTest::newRow("a duplicate: nothing stored, not even the recording")
        << "duplicate" << AnkiError::Kind::Duplicate << "cannot create note because it is a duplicate" << checks;
    // The client is pointed at a closed port for this row, so the fake logs nothing at all.
    QTest::newRow("Anki not running: nothing listens at the address")
        << "down" << AnkiError::Kind::NotRunning << "127.0.0.1" << QStringList{};
    QTest::newRow("an API key set in the add-on")
        << "api key" << AnkiError::Kind::ApiKeyRequired << "valid api key must be provided" << QStringList{"version"};
    QTest::newRow("a note type of our name with other fields: nothing created or added")
        << "other fields" << AnkiError::Kind::NoteTypeFields << "Front, Back"
        << QStringList{"version", "modelNames", "modelFieldNames"};
    // The download happens between the note check and storeMediaFile, so all four checks are
    // logged and no write follows.
    QTest::newRow("the recording cannot be downloaded: no media, no note")
        << "no recording" << AnkiError::Kind::Recording << "404" << checks;
    // The error is injected for modelFieldNames alone, so the two calls before it succeed and it
    // is the last one logged.
    QTest::newRow("any other error string of the add-on, as it is")
        << "collection closed" << AnkiError::Kind::Other << "collection is not available"
        << QStringList{"version", "modelNames", "modelFieldNames"};
    QTest::newRow("an add-on that speaks an older version")
        << "version 5" << AnkiError::Kind::UnsupportedAction << "version 5" << QStringList{"version"};
    QTest::newRow("an answer that is not the add-on's")
        << "not json" << AnkiError::Kind::Other << "not one of AnkiConnect's" << QStringList{"version"};
}

void TestCardAdder::a_card_that_fails_adds_nothing()
{
    QFETCH(QString, fault);
    QFETCH(AnkiError::Kind, kind);
    QFETCH(QString, description);
    QFETCH(QStringList, actions);

    // A collection that has our note type and a note for кни́га.
    fake_->models.insert(anki::NOTE_TYPE, anki::FIELD_NAMES);
    fake_->decks << QStringLiteral("ウクライナ語");
    FakeAnkiConnect::Note existing;
    existing.model = anki::NOTE_TYPE;
    existing.deck = QStringLiteral("ウクライナ語");
    existing.fields.insert(QStringLiteral("見出し語"), QStringLiteral("кни\u0301га"));
    // The collection starts with exactly this note, so a count that is still 1 at the end proves
    // that nothing was added.
    fake_->notes << existing;

    // Only the duplicate row repeats the headword of the existing note; the other rows use a
    // different one, so that the duplicate check cannot hide the fault under test.
    anki::CardRequest request = request_for(
        fault == u"duplicate" ? QStringLiteral("кни\u0301га") : QStringLiteral("ру\u0301ка"), true);
    // With the deck preset no question is asked, which is why deckNames appears in none of the
    // expected lists.
    request.deck = QStringLiteral("ウクライナ語");
    // Each branch plants one fault, in the client, the fake or the request. The duplicate row
    // needs no branch, as its headword already causes the failure.
    if (fault == u"down")
        client_ = std::make_unique<anki::AnkiConnect>(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed_port())),
                                                      recordings_->config());
    else if (fault == u"api key")
        fake_->api_key = QStringLiteral("secret");
    else if (fault == u"other fields")
        fake_->models.insert(anki::NOTE_TYPE, {QStringLiteral("Front"), QStringLiteral("Back")});
    else if (fault == u"no recording")
        request.audio_url = lemma_->root().resolved(QUrl(QStringLiteral("/audio/missing.mp3")));
    else if (fault == u"collection closed")
        fake_->errors.insert(QStringLiteral("modelFieldNames"), QStringLiteral("collection is not available"));
    else if (fault == u"version 5")
        fake_->raw_reply = HttpReply{200, {}, {{"Content-Type", "application/json"}}, "{\"result\":5,\"error\":null}"};
    else if (fault == u"not json")
        fake_->raw_reply = HttpReply::html("<html>Anki-Connect</html>");

    const CardAdder::Outcome outcome = add(request);
    QCOMPARE(outcome.kind, CardAdder::Outcome::Kind::Failed);
    // Checked before the error is dereferenced; a failed QVERIFY leaves the test here.
    QVERIFY(outcome.error);
    QCOMPARE(outcome.error->kind, kind);
    QVERIFY2(outcome.error->description.contains(description), qPrintable(outcome.error->description));
    QCOMPARE(fake_->actions(), actions);
    QCOMPARE(fake_->notes.size(), 1);
    QVERIFY(fake_->media.isEmpty());
    // That row replaced the field list itself, so only the others can expect the original fields.
    if (fault != u"other fields")
        QCOMPARE(fake_->models.value(anki::NOTE_TYPE), anki::FIELD_NAMES);
}

void TestCardAdder::an_older_add_on_is_asked_with_can_add_notes_data()
{
    QTest::addColumn<bool>("duplicate");
    QTest::newRow("a new card is added") << false;
    QTest::newRow("a duplicate is one") << true;
}

void TestCardAdder::an_older_add_on_is_asked_with_can_add_notes()
{
    QFETCH(bool, duplicate);
    // Makes the fake behave like an add-on that lacks canAddNotesWithErrorDetail.
    fake_->knows_error_detail = false;
    anki::CardRequest request = request_for(QStringLiteral("кни\u0301га"), false);
    // Creates the deck, the note type and the note that the second card either repeats or not.
    QCOMPARE(add(request).kind, CardAdder::Outcome::Kind::Added);
    fake_->clear_log();
    request.deck = QStringLiteral("ウクライナ語");
    if (!duplicate)
        request.card = card_of(QStringLiteral("ру\u0301ка"));
    const CardAdder::Outcome outcome = add(request);
    // The newer action is tried first and canAddNotes follows only when it is unknown. It is tried
    // again for this second card although the same client already met the refusal.
    QStringList expected{"version", "modelNames", "modelFieldNames", "canAddNotesWithErrorDetail", "canAddNotes"};
    if (!duplicate)
        expected << "addNote";
    QCOMPARE(fake_->actions(), expected);
    QCOMPARE(outcome.kind, duplicate ? CardAdder::Outcome::Kind::Failed : CardAdder::Outcome::Kind::Added);
    // canAddNotes answers with a bare yes or no, so the adder itself has to turn the no into a
    // Duplicate.
    if (duplicate)
        QCOMPARE(outcome.error->kind, AnkiError::Kind::Duplicate);
    QCOMPARE(fake_->notes.size(), duplicate ? 1 : 2);
}

void TestCardAdder::a_recording_anki_renamed_is_the_one_the_card_names()
{
    // Occupies the expected file name with different bytes, so the fake has to store the new
    // recording under another name.
    fake_->media.insert(QStringLiteral("velmora_книга.mp3"), "another word's recording");
    QCOMPARE(add(request_for(QStringLiteral("кни\u0301га"), true)).kind, CardAdder::Outcome::Kind::Added);
    // Index 6 is storeMediaFile in a first card's order: version, modelNames, deckNames,
    // createDeck, createModel, canAddNotesWithErrorDetail, storeMediaFile. The default of true
    // makes the check fail if the parameter is left out, too.
    QCOMPARE(fake_->requests()[6].params.value(u"deleteExisting").toBool(true), false);
    QCOMPARE(fake_->media.value(QStringLiteral("velmora_книга.mp3")), QByteArray("another word's recording"));
    QCOMPARE(fake_->media.value(QStringLiteral("velmora_книга-1.mp3")), recording);
    // The field must use the name that came back from storeMediaFile, not the one asked for;
    // otherwise the card would play the other word's recording.
    QCOMPARE(fake_->notes.first().fields.value(QStringLiteral("発音")), QStringLiteral("[sound:velmora_книга-1.mp3]"));
}

void TestCardAdder::choosing_no_deck_writes_nothing()
{
    const CardAdder::Outcome outcome = add(request_for(QStringLiteral("кни\u0301га"), true), std::nullopt);
    QCOMPARE(outcome.kind, CardAdder::Outcome::Kind::Cancelled);
    // The question comes after the reads and before the first write, so cancelling leaves no deck,
    // note type or media, and no download was started either.
    QCOMPARE(fake_->actions(), (QStringList{"version", "modelNames", "deckNames"}));
    QVERIFY(!fake_->models.contains(anki::NOTE_TYPE));
    QCOMPARE(lemma_->server().requests().size(), 0);
}

// is_loopback_http judges the URL alone, so nothing needs to listen at these addresses.
void TestCardAdder::only_the_loopback_is_ever_sent_to_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("loopback");
    QTest::newRow("the add-on's default") << "http://127.0.0.1:8765" << true;
    QTest::newRow("anywhere in 127.0.0.0/8") << "http://127.8.9.10:8765" << true;
    QTest::newRow("IPv6's loopback") << "http://[::1]:8765" << true;
    QTest::newRow("a name, which something else may resolve") << "http://localhost:8765" << false;
    QTest::newRow("another computer") << "http://192.0.2.1:8765" << false;
    QTest::newRow("https, which the add-on does not speak") << "https://127.0.0.1:8765" << false;
    QTest::newRow("credentials in the address") << "http://user:pw@127.0.0.1:8765" << false;
}

void TestCardAdder::only_the_loopback_is_ever_sent_to()
{
    QFETCH(QString, url);
    QFETCH(bool, loopback);
    QCOMPARE(anki::is_loopback_http(QUrl(url)), loopback);
    // Accepted addresses end here: a real call could reach an Anki running on this machine.
    if (loopback)
        return;
    // Refused before anything is sent.
    anki::AnkiConnect client(QUrl(url), recordings_->config());
    anki::AnkiCallPtr call = client.call(QStringLiteral("version"));
    // The spy is attached after call() has returned, so even an immediate refusal must be reported
    // later, through the event loop.
    QSignalSpy finished(call.get(), &anki::AnkiCall::finished);
    QVERIFY(finished.wait(PATIENCE_MS));
    // get_if gives null if the result is not an error, so a call that went through fails at the
    // next line.
    const AnkiError *error = std::get_if<AnkiError>(&call->result());
    QVERIFY(error);
    QVERIFY2(error->description.contains(QStringLiteral("loopback")), qPrintable(error->description));
}

void TestCardAdder::a_redirect_is_not_followed()
{
    FakeAnkiConnect elsewhere;
    QVERIFY(elsewhere.listen());
    // A 307 keeps the method and the body, so a client that followed it would post the same
    // request to the other server.
    fake_->raw_reply = HttpReply::redirect(elsewhere.url().toEncoded() + "/", 307);
    const CardAdder::Outcome outcome = add(request_for(QStringLiteral("кни\u0301га"), false));
    QCOMPARE(outcome.kind, CardAdder::Outcome::Kind::Failed);
    QCOMPARE(outcome.error->kind, AnkiError::Kind::Other);
    QVERIFY2(outcome.error->description.contains(QStringLiteral("redirect")), qPrintable(outcome.error->description));
    // The other fake must have seen nothing; the failed outcome alone would not show that.
    QCOMPARE(elsewhere.requests().size(), 0);
}

// No GUI is needed: sockets, signals and timers work with a QCoreApplication.
QTEST_GUILESS_MAIN(TestCardAdder)
#include "tst_card_adder.moc"
