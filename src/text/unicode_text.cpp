#include "text/unicode_text.h"

#include "text/icu_case_mapping.h"
#include "text/text_log.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <limits>
#include <string>

namespace velmora::text {

// Every whitespace character is in the BMP, so a UTF-16 unit can be tested on its own: a
// surrogate is never whitespace.
static bool is_space_unit(QChar c) { return is_space(c.unicode()); }

QString trim_spaces(QStringView s) { return trimmed_spaces(s).toString(); }

QString first_code_points(QStringView s, qsizetype n)
{
    qsizetype i = 0;
    for (qsizetype taken = 0; i < s.size() && taken < n; ++i, ++taken) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
    }
    return s.left(i).toString();
}

QStringList split_spaces(QStringView s)
{
    QStringList parts;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        while (i < n && is_space_unit(s[i]))
            ++i;
        const qsizetype start = i;
        while (i < n && !is_space_unit(s[i]))
            ++i;
        if (i > start)
            parts << s.sliced(start, i - start).toString();
    }
    return parts;
}

bool is_word_pat_char(char32_t c)
{
    return (c >= 0x0410 && c <= 0x044F) || c == 0x0406 || c == 0x0456 || c == 0x0407 || c == 0x0457 || c == 0x0404
        || c == 0x0454 || c == 0x0490 || c == 0x0491 || c == 0x02BC || c == 0x0027 || c == 0x002D;
}

// All word-pattern characters are in the BMP as well.
TextSpan find_word_pat(QStringView s, qsizetype from)
{
    const qsizetype n = s.size();
    qsizetype i = qMax<qsizetype>(from, 0);
    while (i < n && !is_word_pat_char(s[i].unicode()))
        ++i;
    if (i >= n)
        return {};
    const qsizetype start = i;
    while (i < n && is_word_pat_char(s[i].unicode()))
        ++i;
    return {start, i - start};
}

QString first_word_pat(QStringView s)
{
    const TextSpan span = find_word_pat(s);
    return span.found() ? s.sliced(span.start, span.length).toString() : QString();
}

QString normalize_spaces(QStringView t)
{
    const auto is_blank = [](char16_t c) {
        return c == u' ' || c == u'\t' || c == 0x00A0 || c == 0x2009 || c == 0x202F;
    };
    t = trimmed_spaces(t);
    QString out(t.size(), Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = t[i].unicode();
        if (!is_blank(c)) {
            *to++ = c;
            ++i;
            continue;
        }
        // A run of spaces and tabs, no-break spaces counting as spaces: two or more become
        // one space, and one stays as it is (a tab stays a tab).
        qsizetype j = i + 1;
        while (j < n && is_blank(t[j].unicode()))
            ++j;
        *to++ = (j - i >= 2 || c != u'\t') ? u' ' : u'\t';
        i = j;
    }
    out.truncate(to - reinterpret_cast<char16_t *>(out.data()));
    return out;
}

namespace {

// Appends the full canonical decomposition of `c` to `out`, leaving out every non-spacing
// mark. The marks that stay are not yet in canonical order.
void append_decomposed_without_marks(char32_t c, std::u32string &out)
{
    if (QChar::decompositionTag(c) == QChar::Canonical) {
        const QString mapping = QChar::decomposition(c);
        for (const char32_t part : mapping.toUcs4())
            append_decomposed_without_marks(part, out);
        return;
    }
    if (QChar::category(c) != QChar::Mark_NonSpacing)
        out.push_back(c);
}

// Sorts every run of characters with a non-zero combining class by that class, keeping the
// order of equal classes: the canonical ordering of Unicode normalisation, in n log n time
// (normalisers reorder by insertion, which is quadratic in the length of the run).
void put_in_canonical_order(std::u32string &text)
{
    const auto is_mark = [](char32_t c) { return QChar::combiningClass(c) != 0; };
    for (auto run = text.begin(); run != text.end();) {
        run = std::find_if(run, text.end(), is_mark);
        const auto run_end = std::find_if_not(run, text.end(), is_mark);
        if (run_end - run > 1) {
            std::stable_sort(run, run_end, [](char32_t a, char32_t b) {
                return QChar::combiningClass(a) < QChar::combiningClass(b);
            });
        }
        run = run_end;
    }
}

}  // namespace

// The same as NFD, drop every Mn character, NFC: the canonical ordering that NFD would do
// before the marks are dropped is left to NFC, which orders what remains anyway, and what
// remains is put in order first so that NFC has no long run to reorder.
QString strip_accents(QStringView s)
{
    if (s.isEmpty())
        return s.toString();
    // Below U+00C0 nothing decomposes and nothing is a mark.
    if (std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0xC0; }))
        return s.toString();
    std::u32string kept;
    kept.reserve(static_cast<std::size_t>(s.size()));
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n;) {
        char32_t cp = s[i].unicode();
        qsizetype len = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < n && s[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(s[i], s[i + 1]);
            len = 2;
        }
        append_decomposed_without_marks(cp, kept);
        i += len;
    }
    put_in_canonical_order(kept);
    // Back to UTF-16 unit by unit: a lone surrogate of the input stays as it was.
    QString ordered;
    ordered.reserve(static_cast<qsizetype>(kept.size()));
    for (const char32_t c : kept) {
        if (QChar::requiresSurrogates(c)) {
            ordered += QChar(QChar::highSurrogate(c));
            ordered += QChar(QChar::lowSurrogate(c));
        } else {
            ordered += QChar(static_cast<char16_t>(c));
        }
    }
    return ordered.normalized(QString::NormalizationForm_C);
}

QString icu_case_map(QStringView s, IcuCaseMapping map, QtCaseMapping fallback)
{
    if (s.isEmpty())
        return QString();
    // Room for a few units more than `s`, the usual growth, counted in ICU's int32_t.
    constexpr qsizetype slack = 8;
    if (s.size() > std::numeric_limits<int32_t>::max() - slack) {
        qCWarning(text_log,
                  "a text of %lld UTF-16 units is too long for ICU's case mapping; "
                  "Qt's case mapping is used instead",
                  static_cast<long long>(s.size()));
        return fallback(s);
    }
    const auto *src = reinterpret_cast<const UChar *>(s.utf16());
    const auto src_len = static_cast<int32_t>(s.size());
    QString out(s.size() + slack, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t len = map(reinterpret_cast<UChar *>(out.data()), static_cast<int32_t>(out.size()), src, src_len, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && len >= 0) {
        out.resize(len);
        status = U_ZERO_ERROR;
        len = map(reinterpret_cast<UChar *>(out.data()), static_cast<int32_t>(out.size()), src, src_len, &status);
    }
    if (U_FAILURE(status) || len < 0 || len > out.size()) {
        qCWarning(text_log, "ICU's case mapping failed (%s); Qt's case mapping is used instead",
                  U_FAILURE(status) ? u_errorName(status) : "a length out of range");
        return fallback(s);
    }
    out.resize(len);
    return out;
}

QString to_lower_full(QStringView s)
{
    return icu_case_map(
        s,
        [](UChar *dest, int32_t capacity, const UChar *src, int32_t length, UErrorCode *status) {
            return u_strToLower(dest, capacity, src, length, "", status);
        },
        [](QStringView text) { return text.toString().toLower(); });
}

QString case_fold_full(QStringView s)
{
    return icu_case_map(
        s,
        [](UChar *dest, int32_t capacity, const UChar *src, int32_t length, UErrorCode *status) {
            return u_strFoldCase(dest, capacity, src, length, U_FOLD_CASE_DEFAULT, status);
        },
        [](QStringView text) { return text.toString().toCaseFolded(); });
}

}  // namespace velmora::text
