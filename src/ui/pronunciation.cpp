#include "ui/pronunciation.h"

#include "ui/messages.h"
#include "services/http_client.h"
#include "services/recording_url.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryFile>

#include <memory>
#include <variant>

namespace velmora::ui {

// One recording on its way: its request and the file it streams into.
struct Pronunciation::Download {
    std::unique_ptr<QTemporaryFile> file;
    services::HttpJobPtr job;
};

Pronunciation::Pronunciation(QPushButton *button, Dialogs &dialogs, services::HttpClient &http, int timeout_ms,
                             QObject *parent)
    : QObject(parent), button_(button), dialogs_(dialogs), http_(http), timeout_ms_(timeout_ms)
{
    // The button's own colours, to come back to when there is no recording.
    default_look_ = button_look(button_);
}

Pronunciation::~Pronunciation() = default;

void Pronunciation::update_audio_button(const std::optional<QUrl> &audio_url)
{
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

void Pronunciation::play_audio(const std::optional<QUrl> &audio_url)
{
    if (!audio_url) {
        dialogs_.show(DialogKind::Warning, messages::title_warning, messages::no_audio);
        return;
    }
    const auto fetch_url = services::recording_fetch_url(*audio_url, http_.config().lemma_service_root);
    if (const auto *refused = std::get_if<services::HttpError>(&fetch_url)) {
        fail(refused->description());
        return;
    }
    download_and_play(std::get<QUrl>(fetch_url));
}

void Pronunciation::fail(const QString &description)
{
    dialogs_.show(DialogKind::Error, messages::title_error, messages::audio_failed + description);
    emit playback_failed(description);
}

void Pronunciation::start_player(const QString &path)
{
#if defined(Q_OS_WIN)
    // The file association gives no exit status to watch.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return fail(messages::player_not_started(QStringLiteral("the file association for .mp3"), path));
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
        fail(messages::player_not_started(player, path));
    });
    connect(process, &QProcess::finished, this,
            [this, process, player](int exit_code, QProcess::ExitStatus status) {
                process->deleteLater();
                if (status != QProcess::NormalExit || exit_code != 0)
                    fail(messages::player_failed(player, exit_code));
            });
    process->start(player, {path});
#endif
}

// What a recording may be: its time-out, size and types.
static services::HttpRequest recording_request(const QUrl &url, int timeout_ms)
{
    services::HttpRequest request;
    request.url = url;
    request.timeout_ms = timeout_ms;
    request.max_body_bytes = services::MAX_RECORDING_BYTES;
    request.accepted_types = {"audio/*", "application/octet-stream"};
    return request;
}

void Pronunciation::download_and_play(const QUrl &url)
{
    // Each playback writes its own file, made before the body arrives.
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/velmora-XXXXXX.mp3"));
    file->setAutoRemove(false);
    if (!file->open()) {
        fail(file->errorString());
        return;
    }
    services::HttpRequest request = recording_request(url, timeout_ms_);
    request.body_sink = file.get();
    const auto download = downloads_.insert(downloads_.end(), Download{std::move(file), nullptr});
    // A cookie jar for this download alone: its redirects keep what it sets, and no lookup
    // sends or receives a recording server's cookie, nor the recording a lookup's.
    download->job = http_.start(request, std::make_shared<services::HttpSession>());
    connect(download->job.get(), &services::HttpJob::finished, this, [this, download] { finish_download(download); });
}

void Pronunciation::finish_download(std::list<Download>::iterator download)
{
    const Download done = std::move(*download);
    downloads_.erase(download);
    const QString path = done.file->fileName();
    done.file->close();
    if (const auto &error = done.job->error()) {
        // A part of a recording stays for the user; a file nothing was written to goes.
        if (done.file->size() == 0)
            done.file->remove();
        fail(error->description());
        return;
    }
    start_player(path);
}

}  // namespace velmora::ui
