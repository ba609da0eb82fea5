#include "app/crash_report.h"

#include "platform/platform.h"
#include "text/unicode_text.h"
#include "ui/messages.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace velmora::app {

namespace {

CrashDialog &crash_dialog()
{
    static CrashDialog dialog;
    return dialog;
}

bool show_message_box(const QString &title, const QString &message)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    // The one dialog that waits for its answer in place: it is shown from the terminate
    // handler, and the program ends when it is closed, so nothing on the stack below it
    // resumes afterwards.
    QMessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return true;
}

QString kind_of_current_exception()
{
    QString kind = platform::current_exception_type();
    // std::throw_with_nested wraps the thrown type; the report names the type the code threw.
    const QString wrapper = QStringLiteral("std::_Nested_exception<");
    if (kind.startsWith(wrapper) && kind.endsWith(QLatin1Char('>')))
        kind = kind.mid(wrapper.size(), kind.size() - wrapper.size() - 1);
    return kind;
}

// "kind: message" of each failure, innermost (the one being handled) first.
void describe(const std::exception_ptr &error, QStringList &lines)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        const QString line = kind_of_current_exception() + QStringLiteral(": ") + QString::fromUtf8(e.what());
        try {
            std::rethrow_if_nested(e);
        } catch (...) {
            describe(std::current_exception(), lines);
            lines << QStringLiteral("While handling the failure above, another failure arose:");
        }
        lines << line;
    } catch (...) {
        lines << kind_of_current_exception() + QStringLiteral(": (no message)");
    }
}

[[noreturn]] void on_terminate()
{
    // Called before the stack unwinds, so the trace still holds the frames of the throw.
    const QStringList trace = platform::call_trace();
    std::exception_ptr error = std::current_exception();
    excepthook(error, trace);
    std::fflush(stdout);
    std::_Exit(EXIT_FAILURE);
}

}  // namespace

void set_crash_dialog(CrashDialog dialog) { crash_dialog() = std::move(dialog); }

void install_exception_hook() { std::set_terminate(&on_terminate); }

QString crash_report_text(const std::exception_ptr &error, const QStringList &trace)
{
    QStringList lines;
    lines << QStringLiteral("Call trace (outermost call first):");
    for (const QString &frame : trace)
        lines << QStringLiteral("  ") + frame;
    if (error)
        describe(error, lines);
    else
        lines << QStringLiteral("std::terminate: called without an active exception");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool write_crash_log(const QString &path, const QString &report)
{
    // In one step, through a new owner-only file: a symlink in the log's place is replaced,
    // never followed, and a failed write leaves the earlier log as it was.
    return !platform::replace_file(path, report.toUtf8());
}

void excepthook(const std::exception_ptr &error, const QStringList &trace)
{
    const QString msg = crash_report_text(error, trace);
    write_crash_log(QString::fromLatin1(CRASH_LOG_NAME), msg);
    const QString shown = text::first_code_points(msg, CRASH_DIALOG_LIMIT);
    bool shown_ok = false;
    try {
        shown_ok = crash_dialog() ? crash_dialog()(ui::messages::title_app_error, shown)
                                  : show_message_box(ui::messages::title_app_error, shown);
    } catch (...) {
        shown_ok = false;
    }
    if (!shown_ok) {
        const QByteArray bytes = (msg + QLatin1Char('\n')).toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
    }
}

}  // namespace velmora::app
