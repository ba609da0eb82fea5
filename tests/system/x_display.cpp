/*
 * Owns one Xvfb process and drives it from outside through command-line X tools. start() has to
 * succeed first: it checks for the tools, launches the server and stores the display name, which
 * environment() then hands to the programs run() launches. The xdotool calls, the window searches
 * and the screen grab go through run(), which waits with the Qt event loop turning. Failures in
 * start() and start_program() leave their reason in error_, while the const helpers report through
 * an ok flag, an empty result or a failed test check.
 */
#include "x_display.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace velmora::testing {

namespace {

constexpr int WAIT_MS = 60'000;

}  // namespace

XDisplay::~XDisplay()
{
    if (xvfb_.state() == QProcess::NotRunning)
        return;
    xvfb_.terminate();
    // A server that ignores the polite request for ten seconds is killed. The last wait lets the
    // process end before the QProcess member is destroyed; if it has already ended, that wait
    // returns at once.
    if (!xvfb_.waitForFinished(10'000))
        xvfb_.kill();
    xvfb_.waitForFinished(10'000);
}

QString XDisplay::missing_tool(const QStringList &tools)
{
    for (const QString &tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool;
    return {};
}

bool XDisplay::start(QSize screen, Keyboard keyboard)
{
    QStringList tools{QStringLiteral("Xvfb"), QStringLiteral("xdotool")};
    if (keyboard == Keyboard::Ukrainian)
        tools << QStringLiteral("setxkbmap");
    if (const QString tool = missing_tool(tools); !tool.isEmpty()) {
        error_ = QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(tool);
        return false;
    }
    // Xvfb picks a free display itself and writes its number on standard output.
    xvfb_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    xvfb_.start(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                 QStringLiteral("-screen"), QStringLiteral("0"),
                 QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), QStringLiteral("-nolisten"),
                 QStringLiteral("tcp")});
    if (!xvfb_.waitForStarted(10'000)) {
        error_ = QStringLiteral("Xvfb did not start: ") + xvfb_.errorString();
        return false;
    }
    // A server that dies early also ends the wait, instead of using up the whole timeout.
    // canReadLine() is then asked again, because the wait succeeds in that case too although there
    // is no line to read.
    if (!QTest::qWaitFor([this] { return xvfb_.canReadLine() || xvfb_.state() == QProcess::NotRunning; }, WAIT_MS)
        || !xvfb_.canReadLine()) {
        error_ = QStringLiteral("Xvfb never said which display it took");
        return false;
    }
    // The line holds just the number and a newline, so "99\n" becomes ":99". This must come before
    // the layout step, since run() takes DISPLAY from name_.
    name_ = QLatin1Char(':') + QString::fromLatin1(xvfb_.readLine()).trimmed();
    if (keyboard == Keyboard::Ukrainian) {
        bool ok = false;
        run(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("ua")}, &ok);
        if (!ok) {
            error_ = QStringLiteral("setxkbmap -layout ua failed (x11-xkb-utils, which Xvfb depends on)");
            return false;
        }
    }
    return true;
}

QProcessEnvironment XDisplay::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

bool XDisplay::start_program(QProcess &process, const QString &program, const QProcessEnvironment &environment)
{
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, QStringList());
    if (process.waitForStarted(10'000))
        return true;
    error_ = program + QStringLiteral(" did not start: ") + process.errorString();
    return false;
}

QString XDisplay::run(const QString &program, const QStringList &arguments, bool *ok) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    // On a timeout ok becomes false, and the QProcess destructor kills the client that is still
    // running when this function returns.
    const bool finished = QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, WAIT_MS);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void XDisplay::xdotool(const QStringList &arguments) const
{
    bool ok = false;
    run(QStringLiteral("xdotool"), arguments, &ok);
    QVERIFY2(ok, qPrintable(QStringLiteral("xdotool ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(" failed")));
}

QStringList XDisplay::visible_windows(qint64 pid) const
{
    const QString ids = run(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)});
    // With no match the output is empty, and skipping empty parts gives an empty list rather than
    // a list of one empty id.
    return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString XDisplay::only_window(qint64 pid) const
{
    QStringList windows;
    // The lambda stores each search result, so the list that ended the wait is the one returned,
    // without another search.
    if (!QTest::qWaitFor([&] { return (windows = visible_windows(pid)).size() == 1; }, WAIT_MS))
        return {};
    return windows.first();
}

QImage XDisplay::grab(const QString &window) const
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    const QString file = folder.filePath(QStringLiteral("window.png"));
    bool ok = false;
    run(QStringLiteral(VELMORA_SCREEN_GRAB), {window, file}, &ok);
    // The image is loaded into memory here, before the QTemporaryDir destructor deletes the folder
    // with its file.
    return ok ? QImage(file) : QImage();
}

bool shows_colour(const QImage &image, QRgb colour, int pixels)
{
    int seen = 0;
    // The mask leaves alpha out of the comparison. The count runs over the whole image, so the
    // matching pixels need not touch, and the scan stops as soon as the count reaches the limit.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & RGB_MASK) == (colour & RGB_MASK) && ++seen >= pixels)
                return true;
    return false;
}

}  // namespace velmora::testing
