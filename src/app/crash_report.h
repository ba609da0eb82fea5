#pragma once
// The crash report: a failure that reaches the top level unhandled (during start-up) is
// written to a log file in the working directory and shown to the user, then the program ends.

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

namespace velmora::app {

inline constexpr char CRASH_LOG_NAME[] = "velmora_declension_error.log";
inline constexpr int CRASH_DIALOG_LIMIT = 2000;  // characters of the report shown in the dialog

// Makes excepthook the handler of every failure that reaches the top level unhandled.
void install_exception_hook();

// Reports `error` (whose call trace, outermost call first, is `trace`): writes the crash log,
// shows the dialog (or writes to standard output when no dialog can be shown).
void excepthook(const std::exception_ptr &error, const QStringList &trace);

// The report: the call trace, outermost first, then "kind: message"; a failure that arose
// while another was being handled comes after the other's report.
QString crash_report_text(const std::exception_ptr &error, const QStringList &trace);

// Replaces the crash log's content with `report` (UTF-8). False when it cannot be written.
bool write_crash_log(const QString &path, const QString &report);

// How the dialog is shown; replaceable so a test build can answer it. Returns false when no
// dialog could be shown.
using CrashDialog = std::function<bool(const QString &title, const QString &message)>;
void set_crash_dialog(CrashDialog dialog);

}  // namespace velmora::app
