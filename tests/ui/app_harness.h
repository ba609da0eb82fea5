#pragma once
// A real main window wired to the local fake dictionaries, with its dialogs recorded.

#include "fake_anki_connect.h"
#include "fake_declension_service.h"
#include "fake_lemma_service.h"
#include "recorded_dialogs.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"

#include <QList>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <memory>

namespace velmora::testing {

// Before the QApplication is made: when the platform is the offscreen one (the tests' own),
// give it one screen of this size instead of its 800 x 600, without window frames.
void use_offscreen_screen(int width, int height);

// Recorded: dialogs are kept in `dialogs` and never shown. Real: the window's own
// production dialogs (window-modal message boxes that a test must close).
enum class HarnessDialogs { Recorded, Real };

class AppHarness {
public:
    // Time-outs are short so that stalls are quick to test.
    // Without `load_guesser` the window has no local analyser (the lemma service alone gives
    // lemmas, so request logs are the same on every machine); the window's own default is
    // analysis::DictionaryGuesser::load_system.
    explicit AppHarness(int timeout_ms = 2000, bool load_fixtures = true,
                        HarnessDialogs shown_dialogs = HarnessDialogs::Recorded,
                        analysis::GuesserLoad load_guesser = nullptr);
    ~AppHarness();

    services::ServiceConfig config;
    FakeLemmaService lemma;
    FakeDeclensionService declension;
    FakeAnkiConnect anki;  // AnkiConnect of the window's config, on 127.0.0.1
    testing::RecordedDialogs dialogs;
    // The application's client, as main.cpp makes it: before the window, gone after it.
    std::unique_ptr<services::HttpClient> http;
    std::unique_ptr<ui::MainWindow> window;

    // Types `input` into the entry, presses Return there and waits until the lookup has
    // ended (shown its result or failure).
    void look_up(const QString &input);
    // Clicks a button (a picker's, say) and waits until the command it gave has ended.
    void click(QWidget *button);
    // Waits until the form pages the window prepares ahead are in (as they are by the time a
    // user has typed a word), so that request logs hold what a lookup caused.
    void wait_for_prepared_forms();
    // Runs `action` and waits until the controller is idle again.
    template <typename Action>
    void until_idle(Action action);

    // The register picker's buttons on screen, in order.
    QList<QPushButton *> register_buttons() const;
    // The view's lines (the last, empty line included).
    QStringList view_lines() const;
    // The texts of all character runs highlighted as matching the query, in document order.
    QStringList highlighted_texts() const;
    // Whether line `line` is bold over its whole length.
    bool line_is_bold(int line) const;
    QString status() const;
    // The dialogs shown since the last call, as "title|message".
    QStringList take_dialogs();
};

template <typename Action>
void AppHarness::until_idle(Action action)
{
    QSignalSpy idle(&window->controller(), &lookup::LookupController::idle);
    action();
    if (idle.isEmpty() && !idle.wait(30'000))
        qWarning("the lookup did not end");
}

}  // namespace velmora::testing
