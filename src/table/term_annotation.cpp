/*
 * Adds a Japanese label in full-width brackets after each Ukrainian grammar term it finds in a
 * text. The rules, each a regular expression with its label, are built once on first use and then
 * shared. A text first has its spaces normalised and is tested against one pattern that joins all
 * the rules. Only if that matches do the rules run, one after another, each on the output of the
 * one before.
 */
#include "table/term_annotation.h"

#include "table/regex_parts.h"
#include "text/unicode_text.h"

namespace velmora::table {

namespace {

enum class Whole { Word, Anywhere };

// A term given as its words; `gap` joins consecutive words ("*": any whitespace run, even
// none; "+": at least one whitespace character).
QString term(std::initializer_list<QStringView> words, QStringView gap)
{
    // The gap is a quantifier put on the whitespace class: the words 1 and особа with "*" match
    // both "1особа" and "1 особа". A single word never reaches it, so those rules pass an empty
    // gap.
    QString pattern;
    bool first = true;
    for (QStringView w : words) {
        if (!first)
            pattern += whitespace_class() + gap.toString();
        pattern += caseless_literal(w);
        first = false;
    }
    return pattern;
}

TermRule rule(const QString &body, Whole whole, const QString &label)
{
    // Word keeps a term from matching inside a longer word; Anywhere adds no such guard.
    const QString pattern = whole == Whole::Word ? not_after_word_char() + body + not_before_word_char() : body;
    TermRule r{QRegularExpression(pattern), label};
    r.pattern.optimize();
    return r;
}

// "жін." + optional whitespace + "р" + optional ".".
QString gender(QStringView abbreviation) { return term({abbreviation, u"р"}, u"*") + QStringLiteral("\\.?"); }

QList<TermRule> build_rules()
{
    const auto W = Whole::Word;
    const auto A = Whole::Anywhere;
    // «Наказовий спосіб» is taken as one term when «спосіб» follows as a whole word.
    const QString imperative = caseless_literal(u"Наказовий") + QStringLiteral("(?:") + whitespace_class()
        + QStringLiteral("+") + caseless_literal(u"спосіб") + not_before_word_char() + QStringLiteral(")?");
    // Every pattern needs Ukrainian letters and the labels hold none, so no rule can match inside
    // a label that an earlier rule inserted.
    return {
        rule(term({u"1", u"особа"}, u"*"), W, QStringLiteral("1人称")),
        rule(term({u"2", u"особа"}, u"*"), W, QStringLiteral("2人称")),
        rule(term({u"3", u"особа"}, u"*"), W, QStringLiteral("3人称")),
        rule(term({u"однина"}, u""), W, QStringLiteral("単数")),
        rule(term({u"множина"}, u""), W, QStringLiteral("複数")),
        rule(gender(u"жін."), A, QStringLiteral("女性")),
        rule(gender(u"сер."), A, QStringLiteral("中性")),
        rule(gender(u"чол."), A, QStringLiteral("男性")),
        rule(term({u"називний"}, u""), W, QStringLiteral("主格")),
        rule(term({u"родовий"}, u""), W, QStringLiteral("生格")),
        rule(term({u"давальний"}, u""), W, QStringLiteral("与格")),
        rule(term({u"знахідний"}, u""), W, QStringLiteral("対格")),
        rule(term({u"орудний"}, u""), W, QStringLiteral("造格")),
        rule(term({u"місцевий"}, u""), W, QStringLiteral("前置格")),
        rule(term({u"кличний"}, u""), W, QStringLiteral("呼格")),
        rule(term({u"Інфінітив"}, u""), W, QStringLiteral("不定形")),
        rule(term({u"ТЕПЕРІШНІЙ", u"ЧАС"}, u"+"), W, QStringLiteral("現在")),
        rule(term({u"МИНУЛИЙ", u"ЧАС"}, u"+"), W, QStringLiteral("過去")),
        rule(term({u"МАЙБУТНІЙ", u"ЧАС"}, u"+"), W, QStringLiteral("未来")),
        rule(term({u"Активний", u"дієприкметник"}, u"+"), W, QStringLiteral("能動分詞")),
        rule(term({u"Пасивний", u"дієприкметник"}, u"+"), W, QStringLiteral("受動分詞")),
        rule(term({u"Безособова", u"форма"}, u"+"), W, QStringLiteral("受動分詞無人称(中性)形")),
        rule(term({u"Дієприслівник"}, u""), W, QStringLiteral("副動詞")),
        rule(imperative, W, QStringLiteral("命令形")),
    };
}

QString apply(const TermRule &r, const QString &s)
{
    QString out;
    // End of the text already copied to out. For "однина, множина" the rule for однина matches up
    // to 6, which gives "однина（単数）", and the tail ", множина" follows after the loop.
    qsizetype copied = 0;
    auto it = r.pattern.globalMatch(s);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(s).sliced(copied, m.capturedEnd() - copied);
        out += u'（';
        out += r.label;
        out += u'）';
        copied = m.capturedEnd();
    }
    // No rule can match an empty string, so 0 here means there was no match.
    if (copied == 0)
        return s;
    out += QStringView(s).sliced(copied);
    return out;
}

// Every rule at once: a text that matches none of them is left as it is after one scan
// instead of 24.
const QRegularExpression &ANY_RULE()
{
    static const QRegularExpression any = [] {
        QStringList patterns;
        // The group keeps the parts of one rule together under the joining "|". pattern() leaves
        // out pattern options, and nothing is lost because the rules set none.
        for (const TermRule &r : UA_JP_REGEX_RULES())
            patterns << QStringLiteral("(?:") + r.pattern.pattern() + u')';
        QRegularExpression re(patterns.join(u'|'));
        re.optimize();
        return re;
    }();
    return any;
}

}  // namespace

const QList<TermRule> &UA_JP_REGEX_RULES()
{
    static const QList<TermRule> rules = build_rules();
    return rules;
}

QString convert_ua_terms(QStringView text)
{
    if (text.isEmpty())
        return text.toString();
    QString s = text::normalize_spaces(text);
    // With no match here no rule would insert anything; the text returned still has its spaces
    // normalised.
    if (!ANY_RULE().match(s).hasMatch())
        return s;
    for (const TermRule &r : UA_JP_REGEX_RULES())
        s = apply(r, s);
    return s;
}

}  // namespace velmora::table
