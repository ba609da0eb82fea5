#include "anki/import_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmora::anki {

QByteArray import_file_header()
{
    return "#separator:tab\n"
           "#html:true\n"
           "#columns:"
        + FIELD_NAMES.join(u'\t').toUtf8()
        + "\n"
          "#tags:"
        + TAGS.join(u' ').toUtf8() + "\n";
}

QByteArray import_file_line(const Card &card)
{
    QByteArray line;
    for (qsizetype i = 0; i < card.fields.size(); ++i) {
        if (i > 0)
            line += '\t';
        QByteArray field = card.fields[i].toUtf8();
        field.replace('"', "\"\"");
        line += '"' + field + '"';
    }
    return line + '\n';
}

namespace {

ImportFileError error(ImportFileError::Kind kind, const QString &what, const QString &path)
{
    return {kind, QStringLiteral("%1: %2").arg(what, QDir::toNativeSeparators(path))};
}

// Keeps only the part of the file that was there before: a failed append must not leave half
// a line that Anki would import as a broken note.
void cut_back(QFile &file, qint64 size)
{
    file.flush();
    file.resize(size);
}

// A name in `dir` for `media`: its own name, unless a different file has it.
std::optional<QString> free_media_name(const QDir &dir, const MediaFile &media)
{
    const QFileInfo wanted(media.name);
    const QString stem = wanted.completeBaseName();
    const QString suffix = wanted.suffix().isEmpty() ? QString() : u'.' + wanted.suffix();
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? media.name : QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix);
        QFile existing(dir.filePath(name));
        if (!existing.exists())
            return name;
        // The same recording saved for an earlier card: the new card names it too.
        if (existing.open(QIODevice::ReadOnly) && existing.size() == media.data.size()
            && existing.readAll() == media.data)
            return name;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ImportFileError> check_import_file(const QString &path)
{
    // A link that leads nowhere yet is a new file too (QFile::exists looks at the link).
    if (!QFileInfo(path).exists())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return error(ImportFileError::Kind::Unreadable, file.errorString(), path);
    const QByteArray header = import_file_header();
    const QByteArray start = file.read(header.size());
    if (start.isEmpty() && file.atEnd())
        return std::nullopt;  // empty: it gets the header
    if (start != header)
        return error(ImportFileError::Kind::Foreign,
                     QStringLiteral("the file does not start with the header lines of this program's cards (%1)")
                         .arg(QString::fromUtf8(header).replace(u'\n', u' ').trimmed()),
                     path);
    return std::nullopt;
}

std::optional<ImportFileError> append_to_import_file(const QString &path, Card card,
                                                     const std::optional<MediaFile> &media)
{
    if (std::optional<ImportFileError> refused = check_import_file(path))
        return refused;

    // The recording first: a line that names a file that is not there would be a broken card.
    QString saved_media;
    if (media) {
        const QDir dir = QFileInfo(path).absoluteDir();
        const std::optional<QString> name = free_media_name(dir, *media);
        if (!name)
            return error(ImportFileError::Kind::Unwritable,
                         QStringLiteral("no free name for the recording %1").arg(media->name),
                         dir.filePath(media->name));
        QFile file(dir.filePath(*name));
        if (!file.exists()) {
            // NewOnly: never through a link or over a file that appeared meanwhile.
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return error(ImportFileError::Kind::Unwritable, file.errorString(), file.fileName());
            const bool written = file.write(media->data) == media->data.size() && file.flush();
            file.close();
            if (!written || file.error() != QFileDevice::NoError) {
                const QString why = file.errorString();
                file.remove();
                return error(ImportFileError::Kind::Unwritable, why, file.fileName());
            }
            saved_media = file.fileName();
        }
        card.fields[Recording] = sound_field(*name);
    }

    const auto fail = [&](const QString &why, const QString &where) {
        if (!saved_media.isEmpty())
            QFile::remove(saved_media);
        return error(ImportFileError::Kind::Unwritable, why, where);
    };
    QFile file(path);
    // Append: whatever was there stays byte for byte.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return fail(file.errorString(), path);
    const qint64 before = file.size();
    QByteArray text;
    if (before == 0) {
        text = import_file_header();
    } else {
        // A last line without its line end would join ours.
        file.seek(before - 1);
        if (file.read(1) != "\n")
            text = "\n";
    }
    text += import_file_line(card);
    if (file.write(text) != text.size() || !file.flush()) {
        const QString why = file.errorString();
        cut_back(file, before);
        return fail(why, path);
    }
    file.close();
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString(), path);
    return std::nullopt;
}

}  // namespace velmora::anki
