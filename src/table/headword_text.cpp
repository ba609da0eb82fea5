#include "table/headword_text.h"

#include "table/grammar_terms.h"

namespace velmora::table {

namespace {

// A gloss in fullwidth parentheses carries its own spacing; anything else wants a space.
void append_after(QString &line, const QString &part)
{
    if (!line.endsWith(u'）'))
        line += u' ';
    line += part;
}

}  // namespace

QString headword_text(const pages::HeadwordLine &line)
{
    QString text = line.headword;
    if (!line.grammar.isEmpty())
        text += QStringLiteral(" — ") + table::convert_grammar_terms(line.grammar);
    if (!line.sense.isEmpty())
        append_after(text, line.sense);
    if (line.indeclinable)
        text += QStringLiteral(", ") + table::convert_grammar_terms(u"незмінювана словникова одиниця");
    return text;
}

}  // namespace velmora::table
