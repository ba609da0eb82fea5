#include "app/pronunciation.h"

#include "services/http_client.h"
#include "app/messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryFile>

#include <memory>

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

void Pronunciation::download_and_play(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeout_ms_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(30);
    request.setSslConfiguration(http_.ssl_configuration());
    QNetworkReply *reply = http_.manager()->get(request);

    // Each playback writes its own file; it is kept for the player, also after a failure.
    auto file = std::make_shared<std::unique_ptr<QTemporaryFile>>();
    auto status_failed = std::make_shared<bool>(false);

    auto check_status = [this, reply, status_failed]() -> bool {
        if (*status_failed)
            return false;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 400 && status <= 599) {
            *status_failed = true;
            const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            fail(QStringLiteral("HTTP %1 %2 (%3)").arg(status).arg(reason, reply->url().toString()));
            reply->abort();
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

    connect(reply, &QNetworkReply::readyRead, this, [reply, file, check_status, open_file, this] {
        if (!check_status())
            return;
        if (const QString error = open_file(); !error.isEmpty()) {
            fail(error);
            reply->abort();
            return;
        }
        (*file)->write(reply->readAll());
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, file, status_failed, check_status, open_file] {
        reply->deleteLater();
        if (*status_failed)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            if (*file)
                (*file)->close();
            if (!check_status())
                return;
            // The transfer time-out is the only thing that cancels a download we did not abort.
            if (reply->error() == QNetworkReply::OperationCanceledError)
                fail(messages::audio_timed_out(timeout_ms_ / 1000.0, reply->url().toString()));
            else
                fail(reply->errorString());
            return;
        }
        if (!check_status())
            return;
        if (const QString error = open_file(); !error.isEmpty()) {
            fail(error);
            return;
        }
        (*file)->write(reply->readAll());
        const QString path = (*file)->fileName();
        (*file)->close();
        QString error;
        if (!start_audio_player(path, &error)) {
            fail(error);
            return;
        }
        emit player_started(path);
    });
}

}  // namespace velmora::app
