#include "pages/lemma_page.h"

#include "pages/form_fields.h"
#include "text/first_occurrences.h"
#include "text/unicode_text.h"

#include <algorithm>
#include <vector>

namespace velmora::pages {

namespace {

html::ElementQuery element(const QString &name)
{
    html::ElementQuery query;
    query.tags = QStringList{name};
    return query;
}

// The headword headings: h4.text-uppercase, except those inside a link (the side boxes of
// the page link to other articles with the same kind of heading). One pass over the page.
QList<html::NodeId> headword_headings(const html::Page &page)
{
    html::ElementQuery query = element(QStringLiteral("h4"));
    query.has_class = QStringLiteral("text-uppercase");
    const QList<html::NodeId> candidates = page.find_all(page.document(), query);
    if (candidates.isEmpty())
        return {};

    // in_link[id]: id is a link or lies inside one. Parents come before their children.
    std::vector<bool> in_link(static_cast<std::size_t>(page.node_count()), false);
    for (const html::NodeId a : page.find_all(page.document(), element(QStringLiteral("a"))))
        in_link[static_cast<std::size_t>(a)] = true;
    for (html::NodeId id = 1; id < page.node_count(); ++id) {
        if (in_link[static_cast<std::size_t>(page.parent(id))])
            in_link[static_cast<std::size_t>(id)] = true;
    }
    QList<html::NodeId> headings;
    for (const html::NodeId h4 : candidates) {
        if (!in_link[static_cast<std::size_t>(h4)])
            headings.append(h4);
    }
    return headings;
}

// The source of the first audio element below each heading in turn (`audio` holds every
// audio element of the page in document order); the first non-empty one, or an empty string.
QString first_heading_audio_source(const html::Page &page, const QList<html::NodeId> &headings,
                                   const QList<html::NodeId> &audio)
{
    for (const html::NodeId heading : headings) {
        const auto first = std::upper_bound(audio.begin(), audio.end(), heading);
        if (first == audio.end() || *first >= page.subtree_end(heading))
            continue;
        QString src = page.attribute_or(*first, u"src", QString());
        if (!src.isEmpty())
            return src;
    }
    return QString();
}

QUrl resolve_audio_source(const QString &src, const QUrl &root)
{
    qsizetype slashes = 0;
    while (slashes < src.size() && src.at(slashes) == u'/')
        ++slashes;
    return root.resolved(QUrl(src.mid(slashes)));
}

}  // namespace

LemmaPage read_lemma_page(const html::Page &page, const QUrl &root)
{
    LemmaPage result;
    const QList<html::NodeId> headings = headword_headings(page);
    const QList<html::NodeId> audio = page.find_all(page.document(), element(QStringLiteral("audio")));

    QString audio_src = first_heading_audio_source(page, headings, audio);
    if (audio_src.isEmpty() && !audio.isEmpty())
        audio_src = page.attribute_or(audio.first(), u"src", QString());
    if (!audio_src.isEmpty()) {
        const QUrl url = resolve_audio_source(audio_src, root);
        if (url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https"))
            result.audio_url = url;
    }

    // A heading written inside another heading gives its text to itself only.
    QStringList lemmas;
    for (const QString &text : page.element_texts(headings, u"")) {
        const QString word = text::first_word_pat(text);
        // A "word" longer than any real one is not a lemma (a hostile page can write one of
        // millions of letters); it is dropped rather than cut into a word that does not exist.
        if (!word.isEmpty() && word.size() <= MAX_LEMMA_CHARS)
            lemmas.append(text::to_lower_full(word));
    }
    // Each lemma once, where it first appears.
    const std::vector<qsizetype> first = text::first_occurrences(QList<QStringView>(lemmas.begin(), lemmas.end()));
    for (qsizetype i = 0; i < lemmas.size(); ++i) {
        if (first[static_cast<std::size_t>(i)] == i)
            result.lemmas.append(lemmas[i]);
    }
    return result;
}

}  // namespace velmora::pages
