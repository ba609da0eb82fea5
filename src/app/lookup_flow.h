#pragma once
// The lookup flow: input → query word → lemma(s) → inflection table. Synchronous on the GUI
// thread; each blocking step first shows its status text.

#include "html/page.h"

#include <QString>

namespace velmora::app {

class MainWindow;

class LookupFlow {
public:
    explicit LookupFlow(MainWindow &window) : window_(window) {}

    // "取得" and Return.
    void get_declension();
    void on_enter() { get_declension(); }

    void get_declension_for_lemma(const QString &lemma, const QString &original_input);
    // The lemma picker's buttons.
    void select_lemma_and_get_declension(const QString &selected_lemma, const QString &original_input);

    // Clears the view, refreshes the pronunciation button and shows the table of `page`
    // (or tells why there is none).
    void display_declension_table(const html::Page &page, const QString &original_input);

private:
    MainWindow &window_;
};

}  // namespace velmora::app
