#include "table/form_names.h"

#include "table/term_annotation.h"
#include "text/query_match.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <optional>

namespace velmora::table {

namespace {

// The gloss the table writes after a term, «родовий» -> "生格": the names are made of the
// very words the table shows, so the line and the table cannot disagree.
QString gloss_of(QStringView term)
{
    const QString glossed = convert_ua_terms(term);
    const qsizetype open = glossed.indexOf(u'（');
    const qsizetype close = glossed.lastIndexOf(u'）');
    if (open < 0 || close <= open)
        return {};
    return glossed.sliced(open + 1, close - open - 1);
}

struct Glosses {
    QString infinitive_label;  // the first cell of the infinitive row, as the table shows it
    QString infinitive;
    QStringList tenses;
    QString imperative;
    QStringList forms;  // the imperative and the participle and gerund headings
    QStringList persons;
    QStringList genders;
    QString singular;
    QString plural;
    QStringList cases;
    QSet<QString> all;      // every gloss of the table's terms
    qsizetype longest = 0;  // the longest of them
};

const Glosses &glosses()
{
    static const Glosses g = [] {
        Glosses out;
        out.infinitive_label = convert_ua_terms(u"Інфінітив");
        out.infinitive = gloss_of(u"Інфінітив");
        for (QStringView t : {u"ТЕПЕРІШНІЙ ЧАС", u"МИНУЛИЙ ЧАС", u"МАЙБУТНІЙ ЧАС"})
            out.tenses << gloss_of(t);
        out.imperative = gloss_of(u"Наказовий спосіб");
        out.forms << out.imperative;
        for (QStringView t :
             {u"Активний дієприкметник", u"Пасивний дієприкметник", u"Безособова форма", u"Дієприслівник"})
            out.forms << gloss_of(t);
        for (QStringView t : {u"1 особа", u"2 особа", u"3 особа"})
            out.persons << gloss_of(t);
        for (QStringView t : {u"чол. р.", u"жін. р.", u"сер. р."})
            out.genders << gloss_of(t);
        out.singular = gloss_of(u"однина");
        out.plural = gloss_of(u"множина");
        for (QStringView t : {u"називний", u"родовий", u"давальний", u"знахідний", u"орудний", u"місцевий", u"кличний"})
            out.cases << gloss_of(t);
        for (const TermRule &rule : UA_JP_REGEX_RULES()) {
            out.all.insert(rule.label);
            out.longest = std::max(out.longest, rule.label.size());
        }
        return out;
    }();
    return g;
}

// The glosses of the table's terms in a cell, in the order they stand, in one pass over it.
QStringList glosses_in(const QString &cell)
{
    const Glosses &g = glosses();
    QStringList found;
    const QStringView text(cell);
    for (qsizetype open = text.indexOf(u'（'); open >= 0; open = text.indexOf(u'（', open + 1)) {
        // A gloss closes within the longest label's length: a cell of lone brackets costs no more.
        const QStringView after = text.sliced(open + 1, std::min(text.size() - open - 1, g.longest + 1));
        const qsizetype close = after.indexOf(u'）');
        if (close >= 0 && g.all.contains(after.first(close).toString()))
            found << after.first(close).toString();
    }
    return found;
}

// The first of `found` that is one of `labels`; empty when none is.
QString first_of(const QStringList &found, const QStringList &labels)
{
    for (const QString &label : found) {
        if (labels.contains(label))
            return label;
    }
    return {};
}

// A tense or verb-form heading: a first cell that is exactly one such term with its gloss,
// nothing else in the row. Gives the gloss.
std::optional<QString> section_heading(const ViewRow &row)
{
    for (int c = 1; c < MAX_COLS; ++c) {
        if (!row.cells[c].isEmpty())
            return std::nullopt;
    }
    const QString &cell = row.cells[0];
    if (!cell.endsWith(u'）'))
        return std::nullopt;
    const qsizetype open = cell.lastIndexOf(u'（');
    if (open <= 0)
        return std::nullopt;
    const QString label = cell.sliced(open + 1, cell.size() - open - 2);
    const Glosses &g = glosses();
    if (!g.tenses.contains(label) && !g.forms.contains(label))
        return std::nullopt;
    // The text before the gloss must be the whole term: «ТЕПЕРІШНІЙ ЧАС», not a phrase that
    // merely ends in it.
    const QString term = cell.first(open);
    for (const TermRule &rule : UA_JP_REGEX_RULES()) {
        if (rule.label != label)
            continue;
        const QRegularExpressionMatch m = rule.pattern.match(term, 0, QRegularExpression::NormalMatch,
                                                             QRegularExpression::AnchorAtOffsetMatchOption);
        if (m.hasMatch() && m.capturedLength() == term.size())
            return label;
    }
    return std::nullopt;
}

// Per column, the nearest number label at or left of it in a header row.
std::array<QString, MAX_COLS> column_numbers(const ViewRow &header)
{
    const Glosses &g = glosses();
    std::array<QString, MAX_COLS> numbers;
    QString current;
    for (int c = 0; c < MAX_COLS; ++c) {
        const QString number = first_of(glosses_in(header.cells[c]), {g.singular, g.plural});
        if (!number.isEmpty())
            current = number;
        numbers[c] = current;
    }
    return numbers;
}

QString joined(std::initializer_list<const QString *> parts)
{
    QString name;
    for (const QString *part : parts) {
        if (part->isEmpty())
            continue;
        if (!name.isEmpty())
            name += u'・';
        name += *part;
    }
    return name;
}

}  // namespace

QStringList form_names(const BuiltTable &table, QStringView input)
{
    const Glosses &g = glosses();
    QStringList names;
    QSet<QString> seen;
    const auto add = [&](const QString &name) {
        if (!name.isEmpty() && !seen.contains(name)) {
            seen.insert(name);
            names << name;
        }
    };

    std::array<QString, MAX_COLS> numbers;         // from the header row
    std::array<QString, MAX_COLS> column_genders;  // from the gender row under it
    bool under_header = false;
    QString tense;
    QString form;
    for (qsizetype i = 0; i < table.rows.size(); ++i) {
        const ViewRow &row = table.rows[i];
        if (row.is_header) {
            numbers = column_numbers(row);
            column_genders = {};
            under_header = true;
            continue;
        }
        // The table's own infinitive row leads the plain layout and is never highlighted.
        // The analytic future («бу́ду чита́ти») holds the infinitive as a word, so when the
        // input is the infinitive nothing else is named.
        if (i == 0 && row.cells[0] == g.infinitive_label) {
            if (text::cell_contains_query(row.cells[1], input))
                return {g.infinitive};
            continue;
        }
        if (under_header && row.cells[0].isEmpty()) {
            for (int c = 1; c < MAX_COLS; ++c)
                column_genders[c] = first_of(glosses_in(row.cells[c]), g.genders);
        }
        under_header = false;

        if (const std::optional<QString> heading = section_heading(row)) {
            if (g.tenses.contains(*heading)) {
                tense = *heading;
                form.clear();
            } else {
                form = *heading;
                if (form == g.imperative)
                    tense.clear();  // the imperative has no tense
            }
            continue;
        }

        const QStringList label = glosses_in(row.cells[0]);
        const QString person = first_of(label, g.persons);
        const QString row_gender = first_of(label, g.genders);
        const QString row_case = first_of(label, g.cases);
        for (int c = 0; c < MAX_COLS; ++c) {
            if (row.styles[c] != CellStyle::QueryMatch)
                continue;
            if (c == 0) {
                // A participle or gerund row; a first cell that carries a gloss is the row's
                // label («1 особа», «родовий»), not a form of the word.
                if (label.isEmpty())
                    add(joined({&tense, &form}));
                continue;
            }
            // Past-tense plurals belong to all genders.
            const QString &gender = numbers[c] == g.plural ? QString() : row_gender;
            add(joined({&tense, &form, &person, &gender, &column_genders[c], &numbers[c], &row_case}));
        }
    }
    return names;
}

}  // namespace velmora::table
