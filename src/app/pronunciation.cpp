#include "app/pronunciation.h"

#include "app/messages.h"
#include "services/http_client.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryFile>

#include <memory>

namespace velmora::app {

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
    download_and_play(*audio_url);
}

void Pronunciation::fail(const QString &description)
{
    dialogs_.show(DialogKind::Error, messages::title_error, messages::audio_failed + description);
    emit playback_failed(description);
}

bool start_audio_player(const QString &path, QString *error)
{
#if defined(Q_OS_MACOS)
    const bool started = QProcess::startDetached(QStringLiteral("afplay"), {path});
    const QString player = QStringLiteral("afplay");
#elif defined(Q_OS_WIN)
    const bool started = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    const QString player = QStringLiteral("the file association for .mp3");
#else
    const bool started = QProcess::startDetached(QStringLiteral("xdg-open"), {path});
    const QString player = QStringLiteral("xdg-open");
#endif
    if (!started && error)
        *error = messages::player_not_started(player, path);
    return started;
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
    QString error;
    if (!start_audio_player(path, &error)) {
        fail(error);
        return;
    }
    emit player_started(path);
}

}  // namespace velmora::app
