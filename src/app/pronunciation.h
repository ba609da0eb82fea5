#pragma once
// The pronunciation button: shows whether the lemma service offered a recording, and plays
// it by downloading it in the background and handing the file to the desktop's player.

#include "app/button_look.h"

#include <QObject>
#include <QString>
#include <QUrl>

namespace velmora::app {

class MainWindow;

class Pronunciation : public QObject {
    Q_OBJECT
public:
    explicit Pronunciation(MainWindow &window);

    // Sets the button's look from current_audio_url.
    void update_audio_button();
    // The button's action: downloads current_audio_url as it is at the press; returns at once.
    void play_audio();
    // One playback: GET the recording, write it to a new temporary ".mp3" file (left in place
    // for the player), start the player. Failures arrive as a dialog.
    void _worker(const QUrl &url);

signals:
    // A player was started for this file (for tests and diagnostics).
    void player_started(const QString &path);
    // A playback failed; the dialog has been shown.
    void playback_failed(const QString &description);

private:
    void fail(const QString &description);

    MainWindow &window_;
    ButtonLook default_look_;
};

// Starts the desktop's player for `path` without waiting for it; false with a description
// when it cannot be started.
bool start_audio_player(const QString &path, QString *error);

}  // namespace velmora::app
