#pragma once
// An X server of a system test's own (Xvfb on a display it picks itself), and what the tests
// do on it from outside the program, as a user's desktop would: run an X client, press keys
// with xdotool, find a program's windows and read what the screen shows of one.

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

namespace velmora::testing {

class XDisplay {
public:
    enum class Keyboard {
        Default,  // Xvfb's own (US) layout
        // The Ukrainian layout, as a learner types with: xdotool then types Cyrillic words with
        // the layout's own keys. Without it, xdotool maps each letter onto a spare key just
        // before pressing it, and a program that has not yet read the new map types another
        // letter.
        Ukrainian,
    };

    XDisplay() = default;
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;
    ~XDisplay();  // ends the server

    // The first of `tools` that is not on PATH, "" when all are.
    static QString missing_tool(const QStringList &tools);

    // Starts Xvfb with one screen of `screen` (24-bit colour), which does not reset when its
    // last client goes (the next program would find no server), and sets the layout. False,
    // with error() saying why, when it could not.
    bool start(QSize screen, Keyboard keyboard = Keyboard::Default);
    QString error() const { return error_; }
    QString name() const { return name_; }  // ":N"

    // The system's environment with DISPLAY naming this server and Qt programs on xcb.
    QProcessEnvironment environment() const;
    // Starts `program` in `environment` (environment() and what a test adds), its errors on
    // the test's; false, with error(), when it did not start.
    bool start_program(QProcess &process, const QString &program, const QProcessEnvironment &environment);

    // Runs an X client on this server to its end, with the event loop running (a fake server
    // in the test may have to answer meanwhile); its standard output, trimmed.
    QString run(const QString &program, const QStringList &arguments, bool *ok = nullptr) const;
    // Runs xdotool; a failure fails the test.
    void xdotool(const QStringList &arguments) const;
    // The visible top-level windows of the process `pid` (X window ids), in xdotool's order.
    QStringList visible_windows(qint64 pid) const;
    // Waits until the process `pid` shows exactly one visible top-level window (a program
    // started, its window mapped); that window's id, or "" when none came in time.
    QString only_window(qint64 pid) const;
    // What the screen shows of `window` (its client area); a null image if it cannot be read.
    QImage grab(const QString &window) const;

private:
    QProcess xvfb_;
    QString name_;
    QString error_;
};

// Whether `image` shows `colour` over at least `pixels` pixels (a button drawn flat in it).
bool shows_colour(const QImage &image, QRgb colour, int pixels);

}  // namespace velmora::testing
