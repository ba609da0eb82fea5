#pragma once
// The one application state, read and written on the GUI thread only.

#include "services/declension_service.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace velmora::app {

struct AppState {
    std::optional<QUrl> current_audio_url;                 // written by the lemma search
    bool clipboard_on = false;                             // clipboard watch
    QString last_clipboard;                                // last text taken into the entry
    QList<services::HomonymEntry> current_dictua_homonyms;  // register entries on offer
};

}  // namespace velmora::app
