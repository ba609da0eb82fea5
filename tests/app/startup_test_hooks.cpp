/*
 * Makes a run of the program fail, show its crash dialog or quit on cue, steered by environment
 * variables. The installer hands one function to the main window as its start-up check and another
 * to the crash report as its dialog, so both must be in place before the window is built. The quit
 * option also needs an existing application object to filter events on.
 */
#include "startup_test_hooks.h"

#include "app/crash_report.h"
#include "ui/main_window.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace velmora::app {

namespace {

// Pads to `length` UTF-16 units: the start has 16, so a length of 40 adds 24 letters, beginning
// with 'q'. A length below 16 does not shorten it.
std::string failure_message(int length)
{
    // Japanese and Cyrillic, so the log's encoding is exercised too.
    const std::string start = "起動に失敗（テスト）книга ";
    std::string message = start;
    const QString sized = QString::fromStdString(start);
    for (qsizetype n = sized.size(); n < length; ++n)
        message += char('a' + n % 26);
    return message;
}

void fail_during_startup()
{
    const int length = qEnvironmentVariableIntValue("VELMORA_TEST_STARTUP_FAILURE");
    if (length <= 0)
        return;
    if (qEnvironmentVariableIntValue("VELMORA_TEST_NESTED") == 1) {
        try {
            throw std::logic_error("the first failure");
        } catch (...) {
            // Thrown inside the handler, so the logic_error is captured as the nested cause.
            std::throw_with_nested(std::runtime_error(failure_message(length)));
        }
    }
    throw std::runtime_error(failure_message(length));
}

bool answer_crash_dialog(const QString &title, const QString &message)
{
    if (qEnvironmentVariableIntValue("VELMORA_TEST_NO_DIALOG") == 1)
        return false;
    QMessageBox box(QMessageBox::Critical, title, message);
    // Fires once exec() runs its event loop, so the box closes itself.
    QTimer::singleShot(0, &box, &QMessageBox::accept);
    box.exec();
    const QByteArray shown = ("DIALOG-BEGIN\n" + box.windowTitle() + "\n" + box.text() + "\nDIALOG-END\n").toUtf8();
    std::fwrite(shown.constData(), 1, size_t(shown.size()), stdout);
    return true;
}

// Ends the program as soon as a window has painted its first frame (for start-up timing).
class QuitOnFirstFrame : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            QTimer::singleShot(0, qApp, [] {
                // _Exit does not flush stdio buffers.
                std::fflush(stdout);
                std::_Exit(0);
            });
        return false;
    }
};

}  // namespace

services::ServiceConfig startup_test_config()
{
    services::ServiceConfig config;
    config.lemma_service_base = QUrl(QStringLiteral("https://127.0.0.1:9/index.php"));
    config.lemma_service_root = QUrl(QStringLiteral("https://127.0.0.1:9/"));
    config.declension_base = QUrl(QStringLiteral("https://127.0.0.1:9/dictua/"));
    return config;
}

void install_startup_test_hooks()
{
    ui::MainWindow::startup_check = &fail_during_startup;
    set_crash_dialog(&answer_crash_dialog);
    if (qEnvironmentVariableIntValue("VELMORA_TEST_QUIT") == 1)
        qApp->installEventFilter(new QuitOnFirstFrame(qApp));
}

}  // namespace velmora::app
