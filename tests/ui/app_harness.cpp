/*
 * Builds a real main window against local fake services and lets tests drive it and read back what
 * it shows. The constructor fills `config` from the fakes and only then makes the HTTP client and
 * the window from it. User actions run through until_idle and then wait for the forms prepared
 * ahead, so a test that reads the window or a request log afterwards finds the work finished.
 * Waits that run out give a warning and let the test go on to its own checks.
 */
#include "app_harness.h"

#include "fixture_pages.h"
#include "patience.h"
#include "test_pki.h"
#include "ui/table_view.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace velmora::testing {

namespace {

// The offscreen platform warns each time the window adjusts to its contents; nothing to see.
QtMessageHandler previous_handler = nullptr;
void quiet_offscreen_warnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    // With no earlier handler, the other messages end here too.
    if (previous_handler)
        previous_handler(type, context, message);
}

}  // namespace

void use_offscreen_screen(int width, int height)
{
    // An unset platform counts as offscreen. Only the bare name matches, so after a first call has
    // set "offscreen:configfile=…", a second one changes nothing.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return;
    static QTemporaryDir dir;  // read when the QApplication starts; removed at exit
    if (!dir.isValid())
        qFatal("use_offscreen_screen: no temporary folder: %s", qPrintable(dir.errorString()));
    const QJsonObject screen{
        {"name", "velmora-test-screen"}, {"x", 0},  {"y", 0}, {"width", width}, {"height", height}, {"logicalDpi", 96},
        {"logicalBaseDpi", 96},          {"dpr", 1}};
    const QJsonObject config{
        {"synchronousWindowSystemEvents", false}, {"windowFrameMargins", false}, {"screens", QJsonArray{screen}}};
    const QString path = dir.filePath(QStringLiteral("offscreen-%1x%2.json").arg(width).arg(height));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(config).toJson()) < 0)
        qFatal("use_offscreen_screen: cannot write %s", qPrintable(path));
    // Closed before its path is passed on, so that the whole JSON is on disk when the platform
    // reads it.
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
}

AppHarness::AppHarness(int timeout_ms, bool load_fixtures, HarnessDialogs shown_dialogs,
                       analysis::GuesserLoad load_guesser)
{
    // A static initialiser runs once per process. Installing again for a second harness could
    // store this handler as its own predecessor, and the next forwarded message would recurse
    // without end.
    static const bool installed = [] {
        previous_handler = qInstallMessageHandler(&quiet_offscreen_warnings);
        return true;
    }();
    Q_UNUSED(installed);
    if (load_fixtures) {
        load_standard_fixtures(lemma);
        load_standard_fixtures(declension);
    }
    config.lemma_service_base = lemma.base();
    config.lemma_service_root = lemma.root();
    config.declension_base = declension.base();
    if (!anki.listen())
        qFatal("AppHarness: the fake AnkiConnect cannot listen");
    config.anki_connect = anki.url();
    config.lemma_timeout_ms = timeout_ms;
    config.declension_timeout_ms = timeout_ms;
    config.audio_timeout_ms = timeout_ms;
    config.extra_ca = {TestPki::instance().ca};
    if (!load_guesser)
        load_guesser = [] { return std::unique_ptr<analysis::LemmaGuesser>(); };
    // The window gets a reference to the client and, for recorded dialogs, a pointer to `dialogs`.
    // Both are declared before `window`, and members are destroyed in reverse order, so the window
    // goes first.
    http = std::make_unique<services::HttpClient>(config);
    window = std::make_unique<ui::MainWindow>(*http, shown_dialogs == HarnessDialogs::Real ? nullptr : &dialogs,
                                              std::move(load_guesser));
    // With an extra CA the TLS configuration reads the whole system store; make it now, so
    // that what a test times is the window's work, not that reading.
    http->prepare_tls();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("the window was not exposed");
    wait_for_prepared_forms();
}

void AppHarness::wait_for_prepared_forms()
{
    // Polls a state instead of waiting for a signal, so forms that settled before the call cost no
    // time.
    const lookup::LookupController &controller = window->controller();
    if (!QTest::qWaitFor([&] { return controller.forms_settled(); }, PATIENCE_MS))
        qWarning("the form pages prepared ahead did not come in");
}

AppHarness::~AppHarness() = default;

void AppHarness::look_up(const QString &input)
{
    QLineEdit *entry = window->entry();
    entry->setFocus();
    entry->setText(input);
    // The key press runs inside until_idle because the signal spy must exist before the lookup
    // starts.
    until_idle([&] { QTest::keyClick(entry, Qt::Key_Return); });
    wait_for_prepared_forms();
}

void AppHarness::click(QWidget *button)
{
    // A button whose command never makes the controller emit `idle` holds this call for the full
    // 30 seconds.
    until_idle([&] { QTest::mouseClick(button, Qt::LeftButton); });
    wait_for_prepared_forms();
}

// isVisible() also depends on the parents, so a hidden picker gives an empty list.
QList<QPushButton *> AppHarness::register_buttons() const
{
    QList<QPushButton *> buttons;
    for (auto *button : window->register_picker()->findChildren<QPushButton *>())
        if (button->isVisible())
            buttons << button;
    return buttons;
}

QStringList AppHarness::view_lines() const
{
    QStringList lines;
    for (QTextBlock block = window->table_view()->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

QStringList AppHarness::highlighted_texts() const
{
    QStringList texts;
    for (QTextBlock block = window->table_view()->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // A fragment is a run of one character format, so a match whose format changes partway
            // gives several texts.
            if (fragment.charFormat().background().color() == QColor(QStringLiteral("gold"))
                && fragment.charFormat().background().style() != Qt::NoBrush)
                texts << fragment.text();
        }
    }
    return texts;
}

bool AppHarness::line_is_bold(int line) const
{
    // Lines count from 0. A missing or empty line is not bold; without this check the loop,
    // finding no fragment, would answer true.
    const QTextBlock block = window->table_view()->document()->findBlockByNumber(line);
    if (!block.isValid() || block.text().isEmpty())
        return false;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().fontWeight() < QFont::Bold)
            return false;
    return true;
}

QString AppHarness::status() const { return window->status_text(); }

QStringList AppHarness::take_dialogs()
{
    QStringList shown;
    // Details are left out; a test that needs them reads dialogs.shown before calling this.
    for (const auto &d : dialogs.shown)
        shown << d.title + QLatin1Char('|') + d.message;
    dialogs.shown.clear();
    return shown;
}

}  // namespace velmora::testing
