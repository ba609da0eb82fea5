#include "app/pronunciation.h"

#include "app/main_window.h"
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

Pronunciation::Pronunciation(MainWindow &window)
    : window_(window)
{
    // The button's own colours, to come back to when there is no recording.
    default_look_ = button_look(window_.btn_audio());
}

void Pronunciation::update_audio_button()
{
    QPushButton *button = window_.btn_audio();
    if (window_.state().current_audio_url) {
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
    if (!window_.state().current_audio_url) {
        window_.dialogs().show(DialogKind::Warning, messages::title_warning, messages::no_audio);
        return;
    }
    _worker(*window_.state().current_audio_url);
}

void Pronunciation::fail(const QString &description)
{
    window_.dialogs().show(DialogKind::Error, messages::title_error, messages::audio_failed + description);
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
        *error = QStringLiteral("%1 を起動できませんでした (%2)").arg(player, path);
    return started;
}

void Pronunciation::_worker(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(window_.config().audio_timeout_ms);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(30);
    request.setSslConfiguration(window_.http().ssl_configuration());
    QNetworkReply *reply = window_.http().manager()->get(request);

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
                fail(QStringLiteral("タイムアウトしました（%1 秒間応答なし）: %2")
                         .arg(window_.config().audio_timeout_ms / 1000.0)
                         .arg(reply->url().toString()));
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
