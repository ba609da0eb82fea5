#pragma once
// Hunspell dictionaries that tests write: one file, or the pair uk_UA.aff and uk_UA.dic in a
// folder, where the lemma guesser looks for them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace velmora::testing {

inline bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool write_dictionary(const QString &folder, const QByteArray &aff, const QByteArray &dic)
{
    const QDir dir(folder);
    return write_file(dir.filePath(QStringLiteral("uk_UA.aff")), aff)
        && write_file(dir.filePath(QStringLiteral("uk_UA.dic")), dic);
}

}  // namespace velmora::testing
