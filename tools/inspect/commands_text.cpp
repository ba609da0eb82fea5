// The text commands: query word, accent stripping, space normalisation, glossing, matching.

#include "inspect_command.h"

#include "table/term_annotation.h"
#include "text/query_match.h"
#include "text/query_word.h"
#include "text/unicode_text.h"

namespace velmora::inspect {
namespace {

using Args = QStringList;

const Registrar query_word{
    {QStringLiteral("query-word"), QStringLiteral("TEXT"), 1,
     [](const Args &a, const Options &, QTextStream &out) { out << text::extract_query_word(a[0]) << '\n'; }}};

const Registrar strip_accents{
    {QStringLiteral("strip-accents"), QStringLiteral("TEXT"), 1,
     [](const Args &a, const Options &, QTextStream &out) { out << text::strip_accents(a[0]) << '\n'; }}};

const Registrar normalize_spaces{
    {QStringLiteral("normalize-spaces"), QStringLiteral("TEXT"), 1,
     [](const Args &a, const Options &, QTextStream &out) { out << text::normalize_spaces(a[0]) << '\n'; }}};

const Registrar gloss{
    {QStringLiteral("gloss"), QStringLiteral("TEXT"), 1,
     [](const Args &a, const Options &, QTextStream &out) { out << table::convert_ua_terms(a[0]) << '\n'; }}};

const Registrar match{
    {QStringLiteral("match"), QStringLiteral("CELL QUERY"), 2, [](const Args &a, const Options &, QTextStream &out) {
         out << (text::cell_contains_query(a[0], a[1]) ? "true" : "false") << '\n';
     }}};

}  // namespace
}  // namespace velmora::inspect
