#pragma once
// One lookup: input → query word → lemma(s) → the lemma's search result.
//
// The search post uses a form page prepared ahead (a new session each), so a new lemma costs
// the lemma search and the post. When the local analyser guesses the lemma, the post for the
// guess goes out together with the lemma search (SpeculativeSearch), and a confirmed guess
// costs one round trip. Another form of a lemma seen costs the lemma search only, the same
// input nothing. When the lemma search fails, the analyser's candidates stand in for its
// answer; without any, the typed word is tried as its own lemma.

#include "lookup/command.h"
#include "lookup/lookup_tools.h"
#include "lookup/register_choice.h"
#include "lookup/speculative_search.h"

#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace velmora::lookup {

class LookupCommand : public Command {
    Q_OBJECT
public:
    struct Outcome {
        enum class Kind {
            LemmaChoices,  // several lemmas: the user chooses
            Table,         // `result` with its table built for the input (or the builder's notice)
            NoTable,       // the article of `lemma` has no inflection table
            Failed,        // `failure`
        };
        Kind kind = Kind::Failed;
        QString lemma;
        QStringList lemmas;                            // LemmaChoices
        std::optional<QUrl> audio_url;                 // from the lemma search
        SearchResult result;                           // Table
        table::BuiltTable table;                       // Table
        bool from_cache = false;                       // Table: the result was in the cache
        std::optional<pages::HeadwordLine> headword;   // NoTable: the article's line
        std::optional<Failure> failure;                // Failed
        std::optional<Failure> lemma_failure;          // the lemma search failed
        bool lemmas_guessed = false;                   // ... and the analyser's lemmas stood in
        // Table: the result's first entry was passed over for the one the learner meant
        // (meant_entry.h); its headword line, as its page gave it.
        std::optional<qsizetype> passed_over_entry;
        std::optional<pages::HeadwordLine> passed_over_headword;
    };

    // `input` is the trimmed entry text (highlighting compares cells with it).
    LookupCommand(LookupTools &tools, QString input, QObject *parent = nullptr);
    ~LookupCommand() override;

    // From the lemma search of the input's query word.
    void start();
    // From a lemma the user chose in the lemma picker; `audio_url` is the recording the
    // lemma search found.
    void start_with_lemma(const QString &lemma, std::optional<QUrl> audio_url);

    Outcome take_outcome() { return std::move(outcome_); }
    void abandon() override;

private:
    void on_lemma_search_finished();
    void after_lemmas(const pages::LemmaPage &found);
    void table_for_lemma(const QString &lemma);
    void post_search_when_ready();
    void on_search_finished();
    void on_speculation_done();
    // The search posted for the guess answers for `lemma_`.
    void take_speculation();
    // The guess was wrong, or the lookup needs it no more: its result may still fill the cache.
    void let_speculation_finish();
    // The result is in: shown as it is, or first the register entry the learner meant.
    void table_found(SearchResult result, table::BuiltTable table, bool from_cache);
    void on_meant_entry_finished();
    // `result`, the entry the learner meant, is shown in place of the search's first entry.
    void meant_entry_found(SearchResult result, table::BuiltTable table, bool from_cache);
    void end(Outcome::Kind kind);
    void fail(const Failure &failure);

    LookupTools &tools_;
    const QString input_;  // the trimmed entry text
    const QString query_;  // the query word of the lemma search
    QStringList guesses_;  // the analyser's lemmas for the query word
    QString lemma_;        // the lemma whose table is fetched
    services::HttpJobPtr lemma_job_;
    services::HttpJobPtr search_job_;
    PreparedFormPtr form_;  // the form page the search will post
    services::HttpSessionPtr search_session_;
    SpeculativeSearchPtr speculation_;
    bool waiting_for_speculation_ = false;
    CommandPtr<RegisterChoice> meant_choice_;
    Outcome outcome_;
};

}  // namespace velmora::lookup
