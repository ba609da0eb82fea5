/*
 * Turns the word in the entry into an inflection table, blocking the GUI thread during each
 * request. get_declension asks the lemma service for lemmas and either goes straight on to
 * get_declension_for_lemma or leaves the choice to a picker, whose answer arrives through
 * select_lemma_and_get_declension. Both routes end in display_declension_table, which fills the
 * view. The trimmed input travels beside the lemma the whole way, because the table is built from
 * the page and what the user typed. Homonyms and the audio URL are kept in the window's shared
 * state.
 */
#include "app/lookup_flow.h"

#include "app/homonym_pickers.h"
#include "app/main_window.h"
#include "app/messages.h"
#include "app/pronunciation.h"
#include "services/lemma_service.h"
#include "table/declension_table.h"
#include "table/table_view.h"
#include "text/query_word.h"
#include "text/unicode_text.h"

#include <QLineEdit>
#include <memory>

namespace velmora::app {

void LookupFlow::get_declension()
{
    window_.pickers().clear_homonym_frame();
    window_.pickers().clear_dictua_homonym_frame();
    window_.state().current_dictua_homonyms.clear();

    const QString raw = text::trim_spaces(window_.entry()->text());
    const QString original_input = raw;
    if (raw.isEmpty()) {
        window_.dialogs().show(DialogKind::Warning, messages::title_input_error, messages::enter_a_word);
        return;
    }
    // Only the extracted word goes to the services; the whole trimmed input is kept for building
    // the table.
    const QString query = text::_extract_query_word(raw);

    window_.set_status(messages::searching_lemma(window_.config().lemma_service_base.host()));
    // The request below blocks this thread, so the status text has to be painted now.
    window_.flush_redraws();
    // Dropped before the request, so the previous word's audio does not remain if the fetch
    // throws.
    window_.state().current_audio_url.reset();
    const services::LemmaPage found = services::fetch_lemmas_from_lemma_service(window_.http(), query);
    window_.note_network_activity();
    window_.state().current_audio_url = found.audio_url;

    // With no lemma the query itself is looked up; with one, that lemma; with two or more, nothing
    // is fetched until the user picks.
    if (found.lemmas.isEmpty()) {
        get_declension_for_lemma(query, original_input);
    } else if (found.lemmas.size() == 1) {
        get_declension_for_lemma(found.lemmas.first(), original_input);
    } else {
        window_.set_status(QString());
        window_.pickers().show_homonym_selection(found.lemmas, original_input);
    }
}

void LookupFlow::select_lemma_and_get_declension(const QString &selected_lemma, const QString &original_input)
{
    // The picker that called us is emptied here; keep our own copies of its arguments.
    const QString lemma = selected_lemma;
    const QString input = original_input;
    window_.pickers().clear_homonym_frame();
    window_.pickers().clear_dictua_homonym_frame();
    get_declension_for_lemma(lemma, input);
}

void LookupFlow::get_declension_for_lemma(const QString &lemma, const QString &original_input)
{
    // Shared ownership, because the homonym picker is handed this session and the page for use
    // after this call returns.
    auto session = std::make_shared<services::HttpSession>();
    try {
        window_.set_status(messages::fetching_table(lemma));
        window_.flush_redraws();

        const services::DeclensionService &service = window_.declension();
        html::PagePtr page = service.fetch_form_page(*session);
        // The search needs the form page and the session that fetched it, so the order is fixed;
        // the result then replaces the form page.
        page = service.post_search(*session, *page, lemma);
        window_.note_network_activity();

        if (services::find_inflection_table(*page) == html::no_node) {
            window_.dialogs().show(DialogKind::Information, messages::title_result,
                                   messages::no_table_for_lemma(lemma));
            window_.set_status(QString());
            return;
        }

        const QList<services::HomonymEntry> homonyms = services::extract_dictua_homonyms(*page, lemma);
        // A single entry needs no picker. With three, say, the page's table is shown first and the
        // picker then opens at index 0.
        if (homonyms.size() > 1) {
            window_.state().current_dictua_homonyms = homonyms;
            display_declension_table(*page, original_input);
            window_.pickers().show_dictua_homonym_selection(homonyms, 0, original_input, session, page);
        } else {
            window_.state().current_dictua_homonyms.clear();
            display_declension_table(*page, original_input);
        }
        window_.set_status(messages::done_lemma(lemma));
    } catch (const std::exception &error) {
        // Every failure of ours (HttpError included) carries its description in what().
        window_.dialogs().show(DialogKind::Error, messages::title_error,
                               messages::fetch_failed + QString::fromUtf8(error.what()));
        window_.set_status(QString());
    }
}

void LookupFlow::display_declension_table(const html::Page &page, const QString &original_input)
{
    table::TableView *view = window_.text();
    view->clear_view();
    window_.pronunciation().update_audio_button();

    const table::BuiltTable built = table::build_declension_table(page, original_input);
    if (built.notice) {
        window_.dialogs().show(DialogKind::Information, built.notice->title, built.notice->message);
        return;
    }
    for (const table::ViewRow &row : built.rows) {
        QStringList cells;
        QList<QStringList> tags;
        // Cells and tag lists stay parallel: a column without a highlight still adds an empty
        // list, so later tags keep their column.
        for (int i = 0; i < MAX_COLS; ++i) {
            cells << row.cells[size_t(i)];
            tags << (row.queryhl[size_t(i)] ? QStringList{QStringLiteral("queryhl")} : QStringList{});
        }
        view->add_row(cells, tags, row.hdr);
    }
    // Comes after the last row and before the height is adjusted; the window then follows the
    // view's new height.
    view->table_written();
    view->_adjust_table_height();
    window_.follow_view_height();
}

}  // namespace velmora::app
