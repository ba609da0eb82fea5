#pragma once
// What the lookup tells the window, as facts: where a command is (its step, with the lemma
// or register entry it works on), what it ended in, and why it could not show a table. The
// window puts them into words (ui/messages.h); nothing here is a text the user reads.

#include "lookup/failure.h"

#include <QString>

#include <optional>

namespace velmora::lookup {

// What the status line says.
struct Status {
    enum class Step {
        None,                   // nothing to say (also: a lookup that ended in the lemma picker)
        SearchingLemmas,        // the lemma search is on its way to `host`
        FetchingTable,          // the table of `lemma` is on its way
        FetchingRegisterEntry,  // the table of register entry `entry` (from 0) is on its way
        TableShown,             // the table of `lemma` is shown (never set when none is)
        RegisterEntryShown,     // the table of register entry `entry` is shown
        LemmaSearchFailed,      // the lookup ended without a table after `lemma_failure`
        LemmasGuessed,          // the lemma picker shows the analyser's lemmas after `lemma_failure`
    };
    Step step = Step::None;
    QString host;
    QString lemma;
    qsizetype entry = -1;
    // The lemma search failed, so the typed word was tried as its own lemma.
    std::optional<Failure> lemma_failure;
    // ... and the lemmas came from the local analyser instead of the typed word.
    bool lemmas_guessed = false;
    bool operator==(const Status &) const = default;

    static Status searching_lemmas(const QString &host) { return with(Step::SearchingLemmas, host, {}, -1); }
    static Status fetching_table(const QString &lemma) { return with(Step::FetchingTable, {}, lemma, -1); }
    static Status fetching_register_entry(const QString &lemma, qsizetype entry)
    {
        return with(Step::FetchingRegisterEntry, {}, lemma, entry);
    }
    static Status table_shown(const QString &lemma, const std::optional<Failure> &lemma_failure,
                              bool lemmas_guessed = false)
    {
        Status status = with(Step::TableShown, {}, lemma, -1);
        status.lemma_failure = lemma_failure;
        status.lemmas_guessed = lemmas_guessed;
        return status;
    }
    static Status lemmas_guessed_for_choice(const Failure &lemma_failure)
    {
        Status status = with(Step::LemmasGuessed, {}, {}, -1);
        status.lemma_failure = lemma_failure;
        status.lemmas_guessed = true;
        return status;
    }
    static Status register_entry_shown(const QString &lemma, qsizetype entry)
    {
        return with(Step::RegisterEntryShown, {}, lemma, entry);
    }
    static Status lemma_search_failed(const QString &lemma, const Failure &lemma_failure, bool lemmas_guessed = false)
    {
        Status status = with(Step::LemmaSearchFailed, {}, lemma, -1);
        status.lemma_failure = lemma_failure;
        status.lemmas_guessed = lemmas_guessed;
        return status;
    }

private:
    static Status with(Step step, const QString &host, const QString &lemma, qsizetype entry)
    {
        Status status;
        status.step = step;
        status.host = host;
        status.lemma = lemma;
        status.entry = entry;
        return status;
    }
};

// Why a command ended with a message to the user instead of a table.
struct Notice {
    enum class Kind {
        EmptyInput,        // nothing to look up
        NoTableForLemma,   // the article of `lemma` has no inflection table
        NoTableForEntry,   // the article of the register entry chosen has no inflection table
        TableWithoutRows,  // the article's table has no row to show
        FormMissing,       // the register's page has no form to post the choice with
        Failed,            // a request failed: `failure`
    };
    enum class During { Lookup, RegisterChoice };
    Kind kind = Kind::Failed;
    During during = During::Lookup;
    QString lemma;
    std::optional<Failure> failure;
    bool operator==(const Notice &) const = default;

    static Notice empty_input() { return with(Kind::EmptyInput, During::Lookup, {}, std::nullopt); }
    static Notice no_table_for(const QString &lemma)
    {
        return with(Kind::NoTableForLemma, During::Lookup, lemma, std::nullopt);
    }
    static Notice no_table_for_entry() { return with(Kind::NoTableForEntry, During::RegisterChoice, {}, std::nullopt); }
    static Notice no_rows(During during) { return with(Kind::TableWithoutRows, during, {}, std::nullopt); }
    static Notice form_missing(During during) { return with(Kind::FormMissing, during, {}, std::nullopt); }
    static Notice failed(During during, const QString &lemma, const Failure &failure)
    {
        return with(Kind::Failed, during, lemma, failure);
    }

private:
    static Notice with(Kind kind, During during, const QString &lemma, const std::optional<Failure> &failure)
    {
        Notice notice;
        notice.kind = kind;
        notice.during = during;
        notice.lemma = lemma;
        notice.failure = failure;
        return notice;
    }
};

}  // namespace velmora::lookup
