#include "text/unicode_text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <stdexcept>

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
    return (c >= 0x0410 && c <= 0x044F) || c == 0x0406 || c == 0x0456 || c == 0x0407
        || c == 0x0457 || c == 0x0404 || c == 0x0454 || c == 0x0490 || c == 0x0491
        || c == 0x02BC || c == 0x0027 || c == 0x002D;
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
    if (t.isEmpty())
        return t.toString();
    QString out;
    out.reserve(t.size());
    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n) {
        QChar c = t[i];
        if (c == QChar(0x00A0) || c == QChar(0x2009) || c == QChar(0x202F))
            c = u' ';
        if (c != u' ' && c != u'\t') {
            out += c;
            ++i;
            continue;
        }
        // A run of spaces and tabs (after the no-break spaces became spaces).
        qsizetype j = i + 1;
        while (j < n) {
            const QChar d = t[j];
            if (d == u' ' || d == u'\t' || d == QChar(0x00A0) || d == QChar(0x2009)
                || d == QChar(0x202F))
                ++j;
            else
                break;
        }
        out += (j - i >= 2) ? QChar(u' ') : c;
        i = j;
    }
    return trim_spaces(out);
}

QString strip_accents(QStringView s)
{
    if (s.isEmpty())
        return s.toString();
    const QString decomposed = s.toString().normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    const qsizetype n = decomposed.size();
    for (qsizetype i = 0; i < n;) {
        char32_t cp = decomposed[i].unicode();
        qsizetype len = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < n && decomposed[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(decomposed[i], decomposed[i + 1]);
            len = 2;
        }
        if (QChar::category(cp) != QChar::Mark_NonSpacing)
            kept += decomposed.sliced(i, len);
        i += len;
    }
    return kept.normalized(QString::NormalizationForm_C);
}

// Runs an ICU full case mapping, growing the buffer once if the result is longer.
template <typename Map>
static QString icu_map(QStringView s, Map map)
{
    if (s.isEmpty())
        return QString();
    const auto *src = reinterpret_cast<const UChar *>(s.utf16());
    const auto src_len = static_cast<int32_t>(s.size());
    QString out(s.size() + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t len = map(reinterpret_cast<UChar *>(out.data()), static_cast<int32_t>(out.size()),
                      src, src_len, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(len);
        status = U_ZERO_ERROR;
        len = map(reinterpret_cast<UChar *>(out.data()), static_cast<int32_t>(out.size()), src,
                  src_len, &status);
    }
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU case mapping failed: ") + u_errorName(status));
    out.resize(len);
    return out;
}

QString to_lower_full(QStringView s)
{
    return icu_map(s, [](UChar *dest, int32_t cap, const UChar *src, int32_t len,
                         UErrorCode *status) {
        return u_strToLower(dest, cap, src, len, "", status);
    });
}

QString case_fold_full(QStringView s)
{
    return icu_map(s, [](UChar *dest, int32_t cap, const UChar *src, int32_t len,
                         UErrorCode *status) {
        return u_strFoldCase(dest, cap, src, len, U_FOLD_CASE_DEFAULT, status);
    });
}

}  // namespace velmora::text
