// The page commands: the register entries, the headword line and the post bodies of a declension
// service page, and the lemmas and recording of a lemma service page.

#include "inspect_command.h"

#include "html/page.h"
#include "pages/declension_page.h"
#include "pages/headword_line.h"
#include "services/declension_service.h"
#include "services/lemma_service.h"
#include "services/service_config.h"
#include "table/headword_text.h"

#include <QUrl>

namespace velmora::inspect {
namespace {

using Args = QStringList;

// Turns a saved page into one line of JSON or one encoded form body per command. Constructing each
// const Registrar adds its command to the registry before main looks it up, and main checks the
// argument count first, so the lambdas index a[0] and a[1] without a test of their own. read_page
// decodes and parses the file, and the services functions do the extraction. An unreadable file, a
// missing form or a bad root leaves as an InspectFailure, which main reports with exit code 1.
html::Page read_page(const QString &path, const Options &options)
{
    return html::Page::parse(read_text_file(path, options));
}

html::NodeId required_form(const html::Page &page, const QString &path)
{
    const html::NodeId form = pages::find_form(page);
    if (form == html::no_node)
        throw InspectFailure(QStringLiteral("%1: no form with id \"form1\"").arg(path));
    return form;
}

const Registrar register_entries{
    {QStringLiteral("register"), QStringLiteral("FILE LEMMA"), 2,
     [](const Args &a, const Options &o, QTextStream &out) {
         const html::Page page = read_page(a[0], o);
         QString json = QStringLiteral("[");
         for (const pages::RegisterEntry &entry : pages::read_register_entries(page, a[1])) {
             if (json.size() > 1)
                 json += u',';
             json += QStringLiteral("{\"display_text\":") + json_string(entry.display_text)
                 + QStringLiteral(",\"select_value\":") + json_string(entry.select_value) + u'}';
         }
         out << json << "]\n";
     }}};

// The article's headword line as read, and as the window shows it; null when there is none.
const Registrar headword{
    {QStringLiteral("headword"), QStringLiteral("FILE"), 1, [](const Args &a, const Options &o, QTextStream &out) {
         const std::optional<pages::HeadwordLine> line = pages::read_headword_line(read_page(a[0], o));
         if (!line) {
             out << "null\n";
             return;
         }
         out << "{\"headword\":" << json_string(line->headword) << ",\"grammar\":" << json_string(line->grammar)
             << ",\"sense\":" << json_string(line->sense)
             << ",\"indeclinable\":" << (line->indeclinable ? "true" : "false")
             << ",\"line\":" << json_string(table::headword_text(*line)) << "}\n";
     }}};

const Registrar lemmas{{QStringLiteral("lemmas"), QStringLiteral("FILE [--root URL]"), 1,
                        [](const Args &a, const Options &o, QTextStream &out) {
                            QUrl root = services::ServiceConfig::production().lemma_service_root;
                            if (!o.root.isEmpty()) {
                                root = QUrl(o.root, QUrl::StrictMode);
                                if (!root.isValid() || root.isRelative())
                                    throw InspectFailure(QStringLiteral("not an absolute URL: %1").arg(o.root));
                            }
                            const pages::LemmaPage result = pages::read_lemma_page(read_page(a[0], o), root);
                            QString json = QStringLiteral("{\"lemmas\":[");
                            for (qsizetype i = 0; i < result.lemmas.size(); ++i) {
                                if (i > 0)
                                    json += u',';
                                json += json_string(result.lemmas[i]);
                            }
                            json += QStringLiteral("],\"audio_url\":");
                            json += result.audio_url ? json_string(result.audio_url->toString(QUrl::FullyEncoded))
                                                     : QStringLiteral("null");
                            out << json << "}\n";
                        }}};

const Registrar search_body{
    {QStringLiteral("search-body"), QStringLiteral("FILE LEMMA"), 2,
     [](const Args &a, const Options &o, QTextStream &out) {
         const html::Page page = read_page(a[0], o);
         out << QString::fromLatin1(pages::search_fields(page, required_form(page, a[0]), a[1]).encoded()) << '\n';
     }}};

const Registrar choice_body{{QStringLiteral("choice-body"), QStringLiteral("FILE VALUE"), 2,
                             [](const Args &a, const Options &o, QTextStream &out) {
                                 const html::Page page = read_page(a[0], o);
                                 out << QString::fromLatin1(
                                     pages::register_choice_fields(page, required_form(page, a[0]), a[1]).encoded())
                                     << '\n';
                             }}};

}  // namespace
}  // namespace velmora::inspect
