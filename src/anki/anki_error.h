#pragma once
#include <QString>

namespace velmora::anki {

// Why a card did not get into Anki. A plain value: the window words the kind, and the English
// description goes to the dialog's details.
struct AnkiError {
    enum class Kind {
        NotRunning,         // nothing answers at AnkiConnect's address: Anki is not running,
                            // or the add-on is missing
        Duplicate,          // a note with this first field is in the collection already
        ApiKeyRequired,     // the add-on is set to want an API key
        UnsupportedAction,  // the add-on is too old for an action this program needs
        NoteTypeFields,     // a note type of our name has other fields
        Recording,          // the recording could not be downloaded
        Other,              // any other error string or answer; the description says it
    };
    Kind kind = Kind::Other;
    QString description;
    bool operator==(const AnkiError &) const = default;
};

}  // namespace velmora::anki
