#include "lookup/lookup_cache.h"

#include "lookup/table_search.h"

#include <algorithm>

namespace velmora::lookup {

namespace {

template <typename T>
std::optional<T> found(QCache<QString, T> &cache, const QString &key)
{
    const T *value = cache.object(key);  // now the most recently used
    return value ? std::optional<T>(*value) : std::nullopt;
}

// QCache makes room before it replaces: replacing an entry of a full cache would forget
// another one too. Removed first, it forgets only what the new entry needs.
template <typename T>
void put(QCache<QString, T> &cache, const QString &key, const T &value)
{
    cache.remove(key);
    cache.insert(key, new T(value));
}

}  // namespace

LookupCache::LookupCache(qsizetype capacity) : lemmas_(capacity), searches_(capacity), entries_(capacity) { }

LookupCache::~LookupCache() = default;

std::optional<pages::LemmaPage> LookupCache::lemmas(const QString &query_word) { return found(lemmas_, query_word); }

void LookupCache::keep_lemmas(const QString &query_word, const pages::LemmaPage &found)
{
    put(lemmas_, query_word, found);
}

std::optional<SearchResult> LookupCache::search(const QString &lemma) { return found(searches_, lemma); }

void LookupCache::keep_search(const SearchResult &result) { put(searches_, result.lemma, result); }

std::optional<SearchResult> LookupCache::entry(const QString &lemma, const pages::RegisterEntry &entry)
{
    return found(entries_, entry_key(lemma, entry));
}

void LookupCache::keep_entry(const SearchResult &result)
{
    if (result.current_entry >= 0 && result.current_entry < result.register_entries.size())
        put(entries_, entry_key(result.lemma, result.register_entries[result.current_entry]), result);
}

void LookupCache::fill_when_done(std::unique_ptr<TableSearch> search)
{
    if (!search || search->is_done())
        return;  // its result, if any, is kept already
    TableSearch *unseen = search.release();
    unseen->setParent(this);
    disconnect(unseen, &TableSearch::done, nullptr, nullptr);
    connect(unseen, &TableSearch::done, unseen, &QObject::deleteLater);
}

bool LookupCache::is_filling() const
{
    const QList<TableSearch *> searches = findChildren<TableSearch *>(Qt::FindDirectChildrenOnly);
    return std::any_of(searches.begin(), searches.end(), [](const TableSearch *search) { return !search->is_done(); });
}

}  // namespace velmora::lookup
