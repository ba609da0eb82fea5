#pragma once
// The program's whitespace set, used for trimming element text and splitting class lists.

#include <QStringView>

namespace velmora::html {

constexpr bool is_space(char16_t c)
{
    if (c > 0x20 && c < 0x85)
        return false;
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

inline QStringView trimmed_of_spaces(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && is_space(text[begin].unicode()))
        ++begin;
    while (end > begin && is_space(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

}  // namespace velmora::html
