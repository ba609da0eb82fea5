#include "app/pronunciation.h"

#include "app/messages.h"
#include "services/http_client.h"
#include "services/recording_url.h"

#include <QDesktopServices>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>

#include <memory>
#include <variant>

namespace velmora::app {

Pronunciation::Pronunciation(QPushButton *button, Dialogs &dialogs, services::HttpClient &http, int timeout_ms,
                             QObject *parent)
    : QObject(parent), button_(button), dialogs_(dialogs), http_(http), timeout_ms_(timeout_ms)
{
    // The button's own colours, to come back to when there is no recording.
    default_look_ = button_look(button_);
}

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
    const services::HttpRequest limits = recording_request(url, timeout_ms_);
    QNetworkRequest request(url);
    request.setTransferTimeout(limits.timeout_ms);
    // Each redirect is checked by the client's own rule (never from https down to http).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits.max_redirects);
    request.setSslConfiguration(http_.ssl_configuration());
    QNetworkReply *reply = http_.manager()->get(request);

    // Each playback writes its own file; it is kept for the player, also after a failure.
    auto file = std::make_shared<std::unique_ptr<QTemporaryFile>>();
    auto failed = std::make_shared<bool>(false);
    auto written = std::make_shared<qint64>(0);

    // The first failure is reported and ends the download; the rest are its echoes. An error
    // status has already ended it on Qt's side: aborting that reply again would be a fault.
    auto fail_once = [this, reply, failed](const QString &description, bool abort = true) {
        if (*failed)
            return;
        *failed = true;
        fail(description);
        if (abort)
            reply->abort();
    };
    // The status (and the type of a successful answer) as soon as the headers are in.
    auto check_head = [reply, limits, fail_once]() -> bool {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        if (auto error = services::status_error(status, reason, reply->url())) {
            fail_once(error->description(), false);
            return false;
        }
        try {
            if (status >= 200 && status <= 299)
                services::check_content_type(limits, reply->rawHeader("Content-Type"), reply->url());
        } catch (const services::HttpError &error) {
            fail_once(error.description());
            return false;
        }
        return true;
    };
    auto open_file = [file]() -> QString {
        if (*file)
            return {};
        auto temp = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/velmora-XXXXXX.mp3"));
        temp->setAutoRemove(false);
        if (!temp->open())
            return temp->errorString();
        *file = std::move(temp);
        return {};
    };
    // Writes what has arrived, never more than the recording's limit.
    auto take_data = [reply, file, written, limits, fail_once, open_file]() -> bool {
        if (const QString error = open_file(); !error.isEmpty()) {
            fail_once(error);
            return false;
        }
        *written += reply->bytesAvailable();
        try {
            services::check_body_size(limits, *written, reply->url());
        } catch (const services::HttpError &error) {
            fail_once(error.description());
            return false;
        }
        (*file)->write(reply->readAll());
        return true;
    };

    // The reply already names the target when it reports a redirect: keep the URL it leaves.
    auto current_url = std::make_shared<QUrl>(url);
    connect(reply, &QNetworkReply::redirected, this, [reply, fail_once, current_url](const QUrl &target) {
        try {
            *current_url = services::redirect_target(*current_url, target.toEncoded());
            emit reply->redirectAllowed();
        } catch (const services::HttpError &error) {
            fail_once(error.description());
        }
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [check_head, failed] {
        if (!*failed)
            check_head();
    });
    connect(reply, &QNetworkReply::readyRead, this, [check_head, take_data, failed] {
        if (!*failed && check_head())
            take_data();
    });
    const int deadline_ms = http_.config().request_deadline_ms;
    QTimer::singleShot(deadline_ms, Qt::PreciseTimer, reply, [reply, deadline_ms, fail_once] {
        if (!reply->isFinished())
            fail_once(services::deadline_error(deadline_ms, reply->url()).description());
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, file, failed, check_head, take_data, limits] {
        reply->deleteLater();
        if (*failed)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            if (*file)
                (*file)->close();
            if (!check_head())
                return;
            // The transfer time-out is the only thing that cancels a download we did not abort.
            if (reply->error() == QNetworkReply::OperationCanceledError)
                fail(messages::audio_timed_out(limits.timeout_ms / 1000.0, reply->url().toString()));
            else
                fail(reply->errorString());
            return;
        }
        if (!check_head() || !take_data())
            return;
        const QString path = (*file)->fileName();
        (*file)->close();
        start_player(path);
    });
}

}  // namespace velmora::app
