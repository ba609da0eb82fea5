#pragma once
// A text file that Anki imports (File > Import): tab-separated, one note a line, the fields as
// HTML, with Anki's header lines. Cards are appended: what the file held is never rewritten
// or truncated, and a file whose header says something else (another separator, other
// columns, no HTML) is refused, since a line of ours would not import as what it is there.

#include "anki/anki_card.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora::anki {

// The header lines of a new file, each ending in "\n".
QByteArray import_file_header();

// One note as a line of the file: each field in double quotes (a quote inside doubled), so
// that a tab, a line end or a leading quote in a field cannot split or shift the columns;
// ends in "\n".
QByteArray import_file_line(const Card &card);

struct ImportFileError {
    enum class Kind {
        Foreign,     // the file's header is not ours: it holds other notes
        Unreadable,  // it cannot be opened or read
        Unwritable,  // writing the line or the recording failed; the file is as it was
    };
    Kind kind;
    QString description;  // English, with the path
};

// Whether a card can be appended to the file at `path`: a file that does not exist or is
// empty gets the header; an existing one must start with exactly our header lines.
std::optional<ImportFileError> check_import_file(const QString &path);

// A recording to save beside the file.
struct MediaFile {
    QString name;  // recording_file_name
    QByteArray data;
};

// Appends `card` to the file at `path` (with the header when the file is new or empty). With a
// recording, it is saved first beside the file under media.name, or, when a different file
// has that name already, under the first free "name-2", "name-3", ...; the card's 発音 field
// names the file as saved. Returns the error that kept the card out; on an error the file is
// left exactly as it was (a part of the line that was written is cut off again) and a
// recording saved for it is removed.
std::optional<ImportFileError> append_to_import_file(const QString &path, Card card,
                                                     const std::optional<MediaFile> &media);

}  // namespace velmora::anki
