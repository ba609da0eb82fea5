#pragma once
// The pronunciation button: shows whether a recording goes with what the window shows, and
// plays it: the recording is fetched (services/recording_downloads.h, once per recording in
// a run) and its file handed to the desktop's player.

#include "ui/button_look.h"
#include "ui/dialogs.h"
#include "ui/player_failure.h"

#include "services/http_client.h"
#include "services/recording_downloads.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QPushButton;

namespace velmora::ui {

class Pronunciation : public QObject {
    Q_OBJECT
public:
    // `button` is the window's pronunciation button, whose colours right now are its defaults.
    // Recordings are fetched through `http` with `timeout_ms` for connecting and each wait.
    Pronunciation(QPushButton *button, Dialogs &dialogs, services::HttpClient &http, int timeout_ms,
                  QObject *parent = nullptr);
    ~Pronunciation() override;

    // Sets the button's look from the recording address that goes with what the window now
    // shows (none: nothing to play); a press acts on that address.
    void update_audio_button(const std::optional<QUrl> &audio_url);
    // The button's action: fetches the recording the button shows and plays it, or warns
    // that there is none. Returns at once; failures arrive as a dialog.
    void play_audio();

signals:
    // A player was started for this file (for tests and diagnostics).
    void player_started(const QString &path);
    // A playback failed (the download, or the player could not start or exited with a
    // failure status); the dialog has been shown. `description` is the English one.
    void playback_failed(const QString &description);

private:
    void on_recording_failed(const services::RecordingFailure &failure);
    void on_player_failed(const PlayerFailure &failure);
    // Hands the file to the desktop's player and watches how it ends.
    void start_player(const QString &path);

    QPushButton *button_;
    Dialogs &dialogs_;
    ButtonLook default_look_;
    std::optional<QUrl> audio_url_;  // what the button shows
    services::RecordingDownloads recordings_;
};

}  // namespace velmora::ui
