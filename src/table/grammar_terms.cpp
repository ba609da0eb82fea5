/*
 * Finds Ukrainian grammar terms in a phrase with whole-word regular expressions and turns them
 * into Japanese labels. The rules come from two helpers: words for fixed phrases, and before_noun
 * for adjectives that count only ahead of their noun. grammar_term_labels runs every rule over the
 * whole text and then puts the hits in text order, and convert_grammar_terms appends those labels
 * to the normalised text.
 */
#include "table/grammar_terms.h"

#include "table/regex_parts.h"
#include "text/unicode_text.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

namespace velmora::table {

namespace {

struct GrammarRule {
    QRegularExpression pattern;
    QString label;
};

// Joins the words with a pattern for one or more whitespace characters, so a phrase such as
// «власна назва» matches whatever the spacing between its words.
QString words(std::initializer_list<QStringView> list)
{
    QString pattern;
    for (QStringView w : list) {
        if (!pattern.isEmpty())
            pattern += whitespace_class() + u'+';
        pattern += caseless_literal(w);
    }
    return pattern;
}

GrammarRule rule(const QString &body, const QString &label)
{
    // The leading guard keeps «прикметник» from matching inside «дієприкметник» and «доконаного»
    // inside «недоконаного», which have rules of their own. The trailing guard rejects longer
    // forms such as «іменника».
    GrammarRule r{QRegularExpression(not_after_word_char() + body + not_before_word_char()), label};
    r.pattern.optimize();
    return r;
}

// An adjective that needs its noun after it, possibly past others joined by «і», «та» or
// «або»: «чоловічого і жіночого роду» glosses both genders, «доконаного і недоконаного виду»
// both aspects; «чоловічого» elsewhere is no gender.
GrammarRule before_noun(QStringView word, std::initializer_list<QStringView> siblings, QStringView noun,
                        const QString &label)
{
    QStringList alternatives;
    for (QStringView s : siblings)
        alternatives << caseless_literal(s);
    const QString ws = whitespace_class() + u'+';
    // Zero or more repeats of whitespace, conjunction, whitespace, sibling. In «чоловічого і
    // жіночого роду» the first adjective passes over « і жіночого» in one repeat to reach the
    // noun, while the second reaches it with none.
    const QString joined =
        QStringLiteral("(?:%1(?:%2)%1(?:%3))*")
            .arg(ws, caseless_literal(u"і") + u'|' + caseless_literal(u"та") + u'|' + caseless_literal(u"або"),
                 alternatives.join(u'|'));
    // The noun and the adjectives on the way to it stand in a lookahead, so they are not consumed,
    // and the match starts at the adjective itself.
    return rule(caseless_literal(word) + QStringLiteral("(?=") + joined + ws + caseless_literal(noun)
                    + not_before_word_char() + u')',
                label);
}

QList<GrammarRule> build_rules()
{
    const std::initializer_list<QStringView> genders{u"чоловічого", u"жіночого", u"середнього"};
    const std::initializer_list<QStringView> aspects{u"доконаного", u"недоконаного"};
    return {
        rule(words({u"іменник"}), QStringLiteral("名詞")),
        rule(words({u"прикметник"}), QStringLiteral("形容詞")),
        rule(words({u"дієслово"}), QStringLiteral("動詞")),
        rule(words({u"прислівник"}), QStringLiteral("副詞")),
        rule(words({u"займенник"}), QStringLiteral("代名詞")),
        rule(words({u"числівник"}), QStringLiteral("数詞")),
        rule(words({u"прийменник"}), QStringLiteral("前置詞")),
        rule(words({u"сполучник"}), QStringLiteral("接続詞")),
        rule(words({u"частка"}), QStringLiteral("小詞")),
        rule(words({u"вигук"}), QStringLiteral("間投詞")),
        rule(words({u"дієприкметник"}), QStringLiteral("分詞")),
        rule(words({u"дієприслівник"}), QStringLiteral("副動詞")),
        before_noun(u"чоловічого", genders, u"роду", QStringLiteral("男性")),
        before_noun(u"жіночого", genders, u"роду", QStringLiteral("女性")),
        before_noun(u"середнього", genders, u"роду", QStringLiteral("中性")),
        rule(words({u"множинний"}), QStringLiteral("複数のみ")),
        before_noun(u"доконаного", aspects, u"виду", QStringLiteral("完了体")),
        before_noun(u"недоконаного", aspects, u"виду", QStringLiteral("不完了体")),
        rule(words({u"власна", u"назва"}), QStringLiteral("固有名詞")),
        rule(words({u"незмінювана", u"словникова", u"одиниця"}), QStringLiteral("不変化語")),
    };
}

const QList<GrammarRule> &rules()
{
    // Built on the first call and kept, so the patterns are compiled only once.
    static const QList<GrammarRule> all = build_rules();
    return all;
}

}  // namespace

QStringList grammar_term_labels(QStringView text)
{
    const QString subject = text.toString();
    std::vector<std::pair<qsizetype, QString>> found;
    for (const GrammarRule &r : rules()) {
        auto it = r.pattern.globalMatch(subject);
        while (it.hasNext())
            found.emplace_back(it.next().capturedStart(), r.label);
    }
    // Hits arrive grouped by rule, not by place. In «жіночого і чоловічого роду» 男性 is found
    // first, at 11, and 女性 second, at 0; sorting by start puts 女性 ahead.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList labels;
    for (const auto &[position, label] : found)
        if (!labels.contains(label))
            labels << label;
    return labels;
}

QString convert_grammar_terms(QStringView text)
{
    QString s = text::normalize_spaces(text);
    const QStringList labels = grammar_term_labels(s);
    if (labels.isEmpty())
        return s;
    return s + u'（' + labels.join(u'・') + u'）';
}

}  // namespace velmora::table
