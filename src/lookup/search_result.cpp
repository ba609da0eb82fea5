/*
 * Turns a response into the parts of a result page, then joins them with a lemma, a session and a
 * register into an Article. The parsing is all in the first half; article_from only moves parts
 * together.
 */
#include "lookup/search_result.h"

#include "services/page_fetch.h"

namespace velmora::lookup {

QString entry_key(const QString &lemma, const pages::RegisterEntry &entry)
{
    // The separator U+001F keeps the parts apart: lemma "ab" with value "c" and lemma "a" with
    // value "bc" get different keys.
    return lemma + QChar(0x1F) + entry.select_value + QChar(0x1F) + entry.display_text;
}

ResultPageRead read_result_page(const services::HttpResponse &response, const QString &register_lemma,
                                const QString &input)
{
    ResultPageRead read;
    read.page = services::parse_response_page(response);
    read.lost_session = pages::looks_like_a_lost_session(*read.page);
    if (!register_lemma.isEmpty())
        read.register_entries = pages::read_register_entries(*read.page, register_lemma);
    read.table = table::build_declension_table(*read.page, input);
    read.headword = pages::read_headword_line(*read.page);
    return read;
}

Article article_from(ResultPageRead read, const QString &lemma, services::HttpSessionPtr session,
                     QList<pages::RegisterEntry> entries, qsizetype entry)
{
    // The register comes from the entries argument; whatever read.register_entries holds is
    // dropped.
    return Article{SearchResult{lemma, std::move(session), std::move(read.page), std::move(entries), entry,
                                std::move(read.headword)},
                   std::move(read.table)};
}

}  // namespace velmora::lookup
