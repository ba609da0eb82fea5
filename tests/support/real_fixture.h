#pragma once
// The real saved pages of both services live outside the project (VELMORA_REAL_FIXTURES,
// ../shared/fixtures/real); tests read them from there and skip when they are absent.

#include <QFile>
#include <QString>

namespace velmora::testing {

// The page `name` as UTF-8 text; empty when the folder or the file is absent.
inline QString real_fixture(const QString &name)
{
    QFile file(QStringLiteral(VELMORA_REAL_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace velmora::testing
