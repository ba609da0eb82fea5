#pragma once
// Words as code points, for comparing the ends of words character by character.

#include <QList>
#include <QString>
#include <QStringView>

#include <string>

namespace velmora::analysis {

inline std::u32string to_code_points(QStringView text)
{
    const QList<uint> points = text.toUcs4();
    return std::u32string(points.begin(), points.end());
}

inline QString from_code_points(const std::u32string &points)
{
    return QString::fromUcs4(points.data(), qsizetype(points.size()));
}

}  // namespace velmora::analysis
