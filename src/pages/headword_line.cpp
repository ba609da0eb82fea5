#include "pages/headword_line.h"

#include "text/unicode_text.h"

namespace velmora::pages {

namespace {

const QString indeclinable_note = QStringLiteral("незмінювана словникова одиниця");

html::ElementQuery with_class(const QString &cls)
{
    html::ElementQuery query;
    query.has_class = cls;
    return query;
}

// Cut at MAX_HEADWORD_PART_CHARS, never inside a surrogate pair.
QString bounded(QString s)
{
    if (s.size() <= MAX_HEADWORD_PART_CHARS)
        return s;
    qsizetype cut = MAX_HEADWORD_PART_CHARS;
    if (s.at(cut - 1).isHighSurrogate())
        --cut;
    s.truncate(cut);
    return s + QChar(0x2026);
}

// One line: every run of whitespace, line ends included, becomes one space.
QString one_line(const QString &s) { return text::split_spaces(s).join(u' '); }

// The service writes the grammar after a dash ("– іменник", " - прислівник").
QString without_leading_dash(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && (s[i] == u'-' || s[i] == QChar(0x2013) || s[i] == QChar(0x2014) || s[i].isSpace()))
        ++i;
    return s.mid(i);
}

}  // namespace

std::optional<HeadwordLine> read_headword_line(const html::Page &page)
{
    const html::NodeId word = page.find_first(page.document(), with_class(QStringLiteral("word_style")));
    if (word == html::no_node)
        return std::nullopt;
    const html::NodeId grammar = page.find_first(page.document(), with_class(QStringLiteral("gram_style")));
    const html::NodeId sense = page.find_first(page.document(), with_class(QStringLiteral("comment_style")));
    // The note sits in a centred paragraph; the same class marks every centred cell of a table,
    // so there may be many, and their texts are read together with the others in one pass.
    const QList<html::NodeId> centred = page.find_all(page.document(),
                                                      with_class(QStringLiteral("td_inner_center_style")));

    // The word, the grammar and the sense may lie inside each other (on the page of a word
    // without forms the grammar is written inside the word's paragraph); each keeps its own
    // text. A listed node is listed once.
    QList<html::NodeId> listed{word};
    for (const html::NodeId node : {grammar, sense})
        if (node != html::no_node && !listed.contains(node))
            listed.append(node);
    const qsizetype first_centred = listed.size();
    for (const html::NodeId node : centred)
        if (!listed.sliced(0, first_centred).contains(node))
            listed.append(node);
    const QStringList texts = page.element_texts(listed, u" ");
    const auto text_of = [&](html::NodeId node) {
        return node == html::no_node ? QString() : texts[listed.indexOf(node)];
    };

    HeadwordLine line;
    // Pieces joined with a space, so that the words of a headword written in parts stay apart.
    line.headword = bounded(one_line(text_of(word)));
    if (line.headword.isEmpty())
        return std::nullopt;
    line.grammar = bounded(without_leading_dash(one_line(text_of(grammar))));
    line.sense = bounded(one_line(text_of(sense)));
    for (qsizetype i = first_centred; i < listed.size() && !line.indeclinable; ++i)
        line.indeclinable = one_line(texts[i]) == indeclinable_note;
    return line;
}

}  // namespace velmora::pages
