#pragma once
// The in-run cache, in memory only: three maps of at most `capacity` entries each (QCache,
// the least recently used forgotten first), each keyed by everything its result depends on.
// A lookup from memory therefore shows what it would show on a fresh run. It also holds the
// searches no lookup waits for any more, whose results may still fill it.

#include "lookup/search_result.h"
#include "pages/lemma_page.h"

#include <QCache>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace velmora::lookup {

class TableSearch;

class LookupCache : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype default_capacity = 200;

    explicit LookupCache(qsizetype capacity = default_capacity);
    ~LookupCache() override;

    // The lemma search's answer for a query word, as typed (a capital makes another key).
    std::optional<pages::LemmaPage> lemmas(const QString &query_word);
    void keep_lemmas(const QString &query_word, const pages::LemmaPage &found);
    // A search's own result for a lemma, its first entry shown.
    std::optional<SearchResult> search(const QString &lemma);
    void keep_search(const SearchResult &result);
    // The result of a register choice of `entry` in the register of `lemma`.
    std::optional<SearchResult> entry(const QString &lemma, const pages::RegisterEntry &entry);
    void keep_entry(const SearchResult &result);  // by its lemma and the entry it shows

    // Lets `search` run to its end unseen (it keeps its own result when it has a table), and
    // deletes it then, or with the cache.
    void fill_when_done(std::unique_ptr<TableSearch> search);
    // A search let go is still on its way.
    bool is_filling() const;

private:
    QCache<QString, pages::LemmaPage> lemmas_;  // by query word
    QCache<QString, SearchResult> searches_;    // by lemma
    QCache<QString, SearchResult> entries_;     // by entry_key
};

}  // namespace velmora::lookup
