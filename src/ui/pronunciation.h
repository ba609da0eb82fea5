#pragma once
// The pronunciation button: shows whether the lemma service offered a recording, and plays
// it by downloading it in the background and handing the file to the desktop's player.

#include "ui/button_look.h"
#include "ui/dialogs.h"

#include "services/http_client.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <list>
#include <memory>
#include <optional>

class QPushButton;
class QTemporaryFile;

namespace velmora::ui {

class Pronunciation : public QObject {
    Q_OBJECT
public:
    // `button` is the window's pronunciation button, whose colours right now are its defaults.
    Pronunciation(QPushButton *button, Dialogs &dialogs, services::HttpClient &http, int timeout_ms,
                  QObject *parent = nullptr);
    ~Pronunciation() override;

    // Sets the button's look from the audio URL of the lemma search.
    void update_audio_button(const std::optional<QUrl> &audio_url);
    // The button's action: downloads `audio_url` (the one current at the press); returns at once.
    void play_audio(const std::optional<QUrl> &audio_url);
    // One playback: GET the recording through the HTTP client, streaming it into a new
    // temporary ".mp3" file (left in place for the player, and when the download fails
    // part-way), start the player. Failures arrive as a dialog.
    void download_and_play(const QUrl &url);

signals:
    // A player was started for this file (for tests and diagnostics).
    void player_started(const QString &path);
    // A playback failed (the download, or the player could not start or exited with a
    // failure status); the dialog has been shown.
    void playback_failed(const QString &description);

private:
    struct Download;
    void finish_download(std::list<Download>::iterator download);
    void fail(const QString &description);
    // Hands the file to the desktop's player and watches how it ends.
    void start_player(const QString &path);

    QPushButton *button_;
    Dialogs &dialogs_;
    services::HttpClient &http_;
    int timeout_ms_;
    ButtonLook default_look_;
    std::list<Download> downloads_;  // under way
};


}  // namespace velmora::ui
