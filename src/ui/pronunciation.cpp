#include "ui/pronunciation.h"

#include "ui/messages.h"

#include <QDesktopServices>
#include <QProcess>
#include <QPushButton>

namespace velmora::ui {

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
#if defined(Q_OS_WIN)
    // The file association gives no exit status to watch.
    const QString player = QStringLiteral("the file association for .mp3");
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return on_player_failed({PlayerFailure::Kind::NotStarted, player, 0,
                                 QStringLiteral("%1 could not open %2").arg(player, path)});
    emit player_started(path);
#else
#if defined(Q_OS_MACOS)
    const QString player = QStringLiteral("afplay");
#else
    const QString player = QStringLiteral("xdg-open");
#endif
    // Watched, not detached: xdg-open without an application for MP3 files, or a player that
    // cannot play the file, says so only by its exit status. A player still running when the
    // program ends is not waited for.
    auto *process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(process, &QProcess::started, this, [this, path] { emit player_started(path); });
    connect(process, &QProcess::errorOccurred, this, [this, process, player, path](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;  // a crash or a failed exit arrives as finished()
        process->deleteLater();
        on_player_failed({PlayerFailure::Kind::NotStarted, player, 0,
                          QStringLiteral("%1 %2 could not be started: %3").arg(player, path, process->errorString())});
    });
    connect(process, &QProcess::finished, this,
            [this, process, player, path](int exit_code, QProcess::ExitStatus status) {
                process->deleteLater();
                if (status != QProcess::NormalExit)
                    return on_player_failed({PlayerFailure::Kind::Failed, player, exit_code,
                                             QStringLiteral("%1 %2 crashed").arg(player, path)});
                if (exit_code == 0)
                    return;
                // xdg-open's status 3: no application opens the file's type.
                const bool no_application = player == u"xdg-open" && exit_code == 3;
                on_player_failed({no_application ? PlayerFailure::Kind::NoApplication : PlayerFailure::Kind::Failed,
                                  player, exit_code,
                                  QStringLiteral("%1 %2 exited with status %3").arg(player, path).arg(exit_code)});
            });
    process->start(player, {path});
#endif
}

}  // namespace velmora::ui
