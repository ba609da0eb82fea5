#pragma once
// A broken promise of the code under fuzzing: report it and abort, so that libFuzzer keeps the
// input that showed it.

#include <cstdio>
#include <cstdlib>

#include <QString>
#include <QStringView>

namespace velmora::fuzz {

inline void check(bool holds, const char *promise)
{
    if (!holds) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

// The input as text: UTF-8, invalid sequences as U+FFFD.
inline QString text_of(const unsigned char *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// The input split at its first line end: (first line, the rest).
inline std::pair<QStringView, QStringView> first_line_and_rest(QStringView text)
{
    const qsizetype eol = text.indexOf(u'\n');
    if (eol < 0)
        return {text, QStringView()};
    return {text.first(eol), text.sliced(eol + 1)};
}

}  // namespace velmora::fuzz
