#pragma once
// A player that did not play a recording's file, as facts the window words (messages.h).

#include <QString>

namespace velmora::ui {

struct PlayerFailure {
    enum class Kind {
        NotStarted,     // the player program could not be started
        NoApplication,  // it ran, and found no application for MP3 files (xdg-open's status 3)
        Failed,         // it ran and ended with another failure status, or crashed
    };
    Kind kind = Kind::Failed;
    QString player;       // the program's name
    int exit_code = 0;    // for NoApplication and Failed
    QString description;  // English, for the details
};

}  // namespace velmora::ui
