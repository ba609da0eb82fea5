/*
 * Plays a word's recording: keeps its URL, downloads the file and hands it to the desktop's
 * player. The button's look and enabled state follow the stored URL. Playing runs through signals:
 * the download's result either starts a player or opens a dialog, and a player that fails opens a
 * dialog too. Both failure paths end in playback_failed, while a start ends in player_started.
 */
#include "ui/pronunciation.h"

#include "ui/messages.h"

#include "platform/platform.h"

#include <QPushButton>

namespace velmora::ui {

namespace {

// What the platform says of a player that did not play `path`.
PlayerFailure player_failure(const platform::DesktopPlayer::Failure &failure, const QString &path)
{
    // Nothing ran, so there is no exit status; the 0 only fills the field.
    if (!failure.started)
        return {PlayerFailure::Kind::NotStarted, failure.player, 0,
                QStringLiteral("%1 %2 could not be started").arg(failure.player, path)};
    // xdg-open's status 3: no application opens the file's type.
    const bool no_application = failure.player == u"xdg-open" && failure.exit_code == 3;
    // Status 3 counts as NoApplication from xdg-open alone; the same 3 from another player gives
    // Failed.
    return {no_application ? PlayerFailure::Kind::NoApplication : PlayerFailure::Kind::Failed, failure.player,
            failure.exit_code,
            QStringLiteral("%1 %2 exited with status %3").arg(failure.player, path).arg(failure.exit_code)};
}

}  // namespace

// The look is read here, before update_audio_button can turn the button green; read later, it
// could save the green as the default.
Pronunciation::Pronunciation(QPushButton *button, Dialogs &dialogs, services::HttpClient &http, int timeout_ms,
                             QObject *parent)
    : QObject(parent), button_(button), dialogs_(dialogs), recordings_(http, timeout_ms)
{
    // The button's own colours, to come back to when there is no recording.
    default_look_ = button_look(button_);
    connect(&recordings_, &services::RecordingDownloads::fetched, this,
            [this](const QUrl &, const QString &path) { start_player(path); });
    connect(&recordings_, &services::RecordingDownloads::failed, this,
            [this](const QUrl &, const services::RecordingFailure &failure) { on_recording_failed(failure); });
}

Pronunciation::~Pronunciation() = default;

void Pronunciation::update_audio_button(const std::optional<QUrl> &audio_url)
{
    audio_url_ = audio_url;
    QPushButton *button = button_;
    if (audio_url) {
        button->setEnabled(true);
        button->setText(messages::audio_available);
        const QColor green(QStringLiteral("lightgreen"));
        set_button_look(button, ButtonLook{green, green});
    } else {
        button->setEnabled(false);
        button->setText(messages::audio_button);
        set_button_look(button, default_look_);
    }
}

void Pronunciation::play_audio()
{
    // The button is disabled without a URL, so this answers calls that come another way.
    if (!audio_url_) {
        dialogs_.show(DialogKind::Warning, messages::title_warning, messages::no_audio);
        return;
    }
    recordings_.fetch(*audio_url_);
}

void Pronunciation::on_recording_failed(const services::RecordingFailure &failure)
{
    const messages::DialogText dialog = messages::recording_failure_dialog(failure);
    dialogs_.show(dialog.kind, dialog.title, dialog.text, dialog.details);
    // The signal carries the failure's own description, not the dialog's wording.
    emit playback_failed(failure.description);
}

void Pronunciation::on_player_failed(const PlayerFailure &failure)
{
    const messages::DialogText dialog = messages::player_failure_dialog(failure);
    dialogs_.show(dialog.kind, dialog.title, dialog.text, dialog.details);
    emit playback_failed(failure.description);
}

void Pronunciation::start_player(const QString &path)
{
    // The desktop's player, through the platform's seam. A player still running when the
    // program ends is not waited for.
    auto *player = new platform::DesktopPlayer(path, this);
    // Both signals are connected before start(), so one emitted during that call is not lost. The
    // lambdas hold their own copy of the path, since they may run after this method has returned.
    connect(player, &platform::DesktopPlayer::started, this, [this, path] { emit player_started(path); });
    connect(player, &platform::DesktopPlayer::failed, this,
            [this, path](const platform::DesktopPlayer::Failure &failure) {
                on_player_failed(player_failure(failure, path));
            });
    player->start();
}

}  // namespace velmora::ui
