#pragma once
// One lookup: input → query word → lemma(s) → the lemma's search result.
//
// The search post uses a form page prepared ahead (a new session each), so a new lemma costs
// the lemma search and the post. When the local analyser guesses the lemma, the search for
// the guess goes out together with the lemma search, and a confirmed guess costs one round
// trip. Another form of a lemma seen costs the lemma search only, the same input nothing.
// When the lemma search fails, the analyser's lemmas stand in for its answer; without any,
// the typed word is tried as its own lemma.

#include "lookup/command.h"
#include "lookup/register_choice.h"
#include "lookup/search_result.h"
#include "lookup/table_search.h"
#include "pages/lemma_page.h"

#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>
#include <variant>

namespace velmora::lookup {

// What a lookup ended in.
// Several lemmas: the user chooses.
struct LemmaChoices {
    QStringList lemmas;
};
// A table to show: `result`, with its table built for the input.
struct TableFound {
    SearchResult result;
    table::BuiltTable table;
    bool from_cache = false;  // its session may be unknown to the server by now
    // The search's first entry, passed over for the one the learner meant (meant_entry.h),
    // and its headword line as its page gave it.
    std::optional<qsizetype> passed_over_entry;
    std::optional<pages::HeadwordLine> passed_over_headword;
};
// The article of `lemma` has no table to show (`why`: none on the page, or one without rows).
struct ArticleWithoutTable {
    QString lemma;
    std::optional<pages::HeadwordLine> headword;
    table::TableNotice why = table::TableNotice::NoTable;
};
// The search for `lemma` failed.
struct SearchFailed {
    QString lemma;
    Failure failure;
};

struct LookupOutcome {
    std::variant<LemmaChoices, TableFound, ArticleWithoutTable, SearchFailed> what;
    std::optional<QUrl> audio_url;         // from the lemma search
    std::optional<Failure> lemma_failure;  // the lemma search failed
    bool lemmas_guessed = false;           // ... and the analyser's lemmas stood in
};

class LookupCommand : public Command {
    Q_OBJECT
public:
    // `input`: the entry field's text, trimmed (highlighting compares cells with it).
    LookupCommand(CommandContext &context, QString input);
    ~LookupCommand() override;

    // From the lemma search of the input's query word.
    void start();
    // From a lemma the user chose in the lemma picker; `audio_url` is the recording the
    // lemma search found.
    void start_with_lemma(const QString &lemma, std::optional<QUrl> audio_url);

    // After finished().
    LookupOutcome take_outcome() { return std::move(outcome_); }
    void abandon() override;

private:
    enum class Step {
        Created,
        SearchingLemmas,  // the lemma search (and the search for the analyser's guess)
        SearchingTable,   // a TableSearch for the lemma: the guess's, or one of its own
        BuildingTable,    // a result from memory, its table built again for this input
        ChoosingEntry,    // the register choice of the entry the learner meant
        Ended,
        Abandoned,
    };
    // The one place the step changes, and what may follow what.
    void go(Step next);
    static bool may_follow(Step from, Step next);

    void on_lemma_search_finished();
    void after_lemmas(const pages::LemmaPage &found);
    void table_for_lemma(const QString &lemma);
    void on_search_done();
    // The search for the guess is not the one the lookup needs: it goes on unseen and may
    // fill the cache.
    void let_guess_search_finish();
    // A result with a table: shown as it is, or first the register entry the learner meant.
    void table_found(SearchResult result, table::BuiltTable table, bool from_cache);
    // Builds the table of `result`, a result from memory, for this input, off this thread.
    void build_from_memory(SearchResult result, bool meant);
    void on_meant_entry_finished();
    // `result`, the entry the learner meant, is shown in place of the search's first entry.
    void meant_entry_found(SearchResult result, table::BuiltTable table, bool from_cache);
    void end(decltype(LookupOutcome::what) what);

    CommandContext &context_;
    const QString input_;
    const QString query_;  // the query word of the lemma search
    QStringList guesses_;  // the analyser's lemmas for the query word
    QString lemma_;        // the lemma whose table is fetched
    Step step_ = Step::Created;
    services::HttpJobPtr lemma_job_;
    std::unique_ptr<TableSearch> guess_search_;  // for guesses_.first(), until the lemma is known
    std::unique_ptr<TableSearch> search_;        // the one the lookup waits for
    bool guess_was_right_ = false;               // search_ is the guess's
    CommandPtr<RegisterChoice> meant_choice_;
    TableFound found_;  // while the meant entry is fetched: what is shown if that fails
    LookupOutcome outcome_;
};

}  // namespace velmora::lookup
