// The desktop's player, started as a watched process: for the systems with a program that
// opens a file with the application of its type and says by its exit status whether it could.
#include "platform/platform.h"

#include <QProcess>

namespace velmora::platform {

// The file association of the freedesktop.org desktops (docs/porting.md: macOS's and Windows').
QString DesktopPlayer::program() { return QStringLiteral("xdg-open"); }

DesktopPlayer::DesktopPlayer(const QString &file, QObject *parent) : QObject(parent), file_(file) { }

DesktopPlayer::~DesktopPlayer() = default;

void DesktopPlayer::start()
{
    if (process_)
        return;
    const QString player = program();
    // Watched, not detached: xdg-open without an application for the file's type, or a player
    // that cannot play the file, says so only by its exit status.
    process_ = new QProcess(this);
    process_->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(process_, &QProcess::started, this, &DesktopPlayer::started);
    connect(process_, &QProcess::errorOccurred, this, [this, player](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;  // a crash or a failed exit arrives as finished()
        deleteLater();
        emit failed({player, false, 0});
    });
    connect(process_, &QProcess::finished, this, [this, player](int exit_code, QProcess::ExitStatus status) {
        deleteLater();
        if (status != QProcess::NormalExit || exit_code != 0)
            emit failed({player, true, exit_code});
    });
    process_->start(player, {file_});
}

}  // namespace velmora::platform
