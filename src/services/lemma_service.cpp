#include "services/lemma_service.h"

#include "services/form_fields.h"
#include "services/page_fetch.h"
#include "text/unicode_text.h"

#include <cstdio>

namespace velmora::services {

namespace {

html::ElementQuery element(const QString &name)
{
    html::ElementQuery query;
    query.tags = QStringList{name};
    return query;
}

bool inside_link(const html::Page &page, html::NodeId node)
{
    for (html::NodeId up = page.parent(node); up != html::no_node; up = page.parent(up)) {
        if (page.kind(up) == html::NodeKind::Element && page.tag_name(up) == u"a")
            return true;
    }
    return false;
}

// The headword headings: h4.text-uppercase, except those inside a link (the side boxes of
// the page link to other articles with the same kind of heading).
QList<html::NodeId> headword_headings(const html::Page &page)
{
    html::ElementQuery query = element(QStringLiteral("h4"));
    query.has_class = QStringLiteral("text-uppercase");
    QList<html::NodeId> headings;
    for (const html::NodeId h4 : page.find_all(page.document(), query)) {
        if (!inside_link(page, h4))
            headings.append(h4);
    }
    return headings;
}

// The source of the first audio element below `below`, or an empty string.
QString first_audio_source(const html::Page &page, html::NodeId below)
{
    const html::NodeId audio = page.find_first(below, element(QStringLiteral("audio")));
    return audio == html::no_node ? QString() : page.attribute_or(audio, u"src", QString());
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

    QString audio_src;
    for (const html::NodeId heading : headings) {
        audio_src = first_audio_source(page, heading);
        if (!audio_src.isEmpty())
            break;
    }
    if (audio_src.isEmpty())
        audio_src = first_audio_source(page, page.document());
    if (!audio_src.isEmpty()) {
        const QUrl url = resolve_audio_source(audio_src, root);
        if (url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https"))
            result.audio_url = url;
    }

    for (const html::NodeId heading : headings) {
        const QString word = text::first_word_pat(page.element_text(heading, u""));
        if (word.isEmpty())
            continue;
        const QString lemma = text::to_lower_full(word);
        if (!result.lemmas.contains(lemma))
            result.lemmas.append(lemma);
    }
    return result;
}

QUrl lemma_search_url(const QUrl &base, const QString &word)
{
    QUrl url = base;
    url.setQuery(QString::fromLatin1("swrd=" + form_encode(word)), QUrl::StrictMode);
    return url;
}

HttpRequest lemma_search_request(const ServiceConfig &config, const QString &word)
{
    HttpRequest request;
    request.url = lemma_search_url(config.lemma_service_base, word);
    request.headers = {{"User-Agent", UA}};
    request.timeout_ms = config.lemma_timeout_ms;
    return request;
}

HttpJobPtr fetch_lemmas_from_lemma_service(HttpClient &client, const QString &word)
{
    return client.start(lemma_search_request(client.config(), word));  // no session: no cookie
}

LemmaPage lemma_search_result(const HttpJob &job, const ServiceConfig &config)
{
    if (const std::optional<HttpError> &error = job.error()) {
        const QString line =
            QStringLiteral("HTTP error (%1): %2\n").arg(config.lemma_service_base.host(), error->description());
        std::fputs(line.toUtf8().constData(), stdout);
        std::fflush(stdout);
        return {};
    }
    return read_lemma_page(*parse_response_page(job.response()), config.lemma_service_root);
}

}  // namespace velmora::services
