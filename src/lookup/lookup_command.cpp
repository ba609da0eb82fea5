#include "lookup/lookup_command.h"

#include "lookup/background_read.h"
#include "services/lemma_service.h"
#include "services/page_fetch.h"
#include "text/query_word.h"

namespace velmora::lookup {

LookupCommand::LookupCommand(LookupTools &tools, QString input, QObject *parent)
    : Command(parent), tools_(tools), input_(std::move(input)), query_(text::extract_query_word(input_))
{
}

void LookupCommand::abandon()
{
    Command::abandon();
    lemma_job_.reset();
    search_job_.reset();
    form_.reset();
}

void LookupCommand::start()
{
    emit progress(Status::searching_lemmas(tools_.config.lemma_service_base.host()));
    if (const pages::LemmaPage *cached = tools_.lemma_cache.find(query_)) {
        after_lemmas(*cached);
        return;
    }
    emit network_used();
    // The form page does not depend on the lemma: ask for it at the same time.
    form_ = tools_.take_form();
    lemma_job_ = services::fetch_lemmas_from_lemma_service(tools_.client, query_);
    connect(lemma_job_.get(), &services::HttpJob::finished, this, &LookupCommand::on_lemma_search_finished);
}

void LookupCommand::start_with_lemma(const QString &lemma, PreparedFormPtr form, std::optional<QUrl> audio_url)
{
    form_ = std::move(form);
    outcome_.audio_url = std::move(audio_url);
    table_for_lemma(lemma);
}

void LookupCommand::on_lemma_search_finished()
{
    const services::HttpJobPtr job = std::move(lemma_job_);
    if (const std::optional<services::HttpError> &error = job->error()) {
        // The lookup goes on with the typed word as its lemma; the status will say why.
        outcome_.lemma_failure = failure_from(Dictionary::Lemma, *error);
        after_lemmas(services::lemma_search_result(*job, tools_.config));
        return;
    }
    // A lemma page under the size limit can hold 100 000 headings: read it off this thread.
    read_in_background(
        this,
        [response = job->response(), root = tools_.config.lemma_service_root] {
            return pages::read_lemma_page(*services::parse_response_page(response), root);
        },
        [this](const pages::LemmaPage &found) {
            if (abandoned_)
                return;
            tools_.lemma_cache.put(query_, found);
            after_lemmas(found);
        });
}

void LookupCommand::after_lemmas(const pages::LemmaPage &found)
{
    outcome_.audio_url = found.audio_url;
    if (found.lemmas.size() > 1) {
        outcome_.lemmas = found.lemmas;
        outcome_.unused_form = std::move(form_);  // for the lemma chosen
        end(Outcome::Kind::LemmaChoices);
        return;
    }
    table_for_lemma(found.lemmas.isEmpty() ? query_ : found.lemmas.first());
}

void LookupCommand::table_for_lemma(const QString &lemma)
{
    lemma_ = lemma;
    outcome_.lemma = lemma;
    emit progress(Status::fetching_table(lemma));
    if (const SearchResult *cached = tools_.search_cache.find(lemma)) {
        form_.reset();  // not needed: let its session go
        // Built again for this input (its highlights differ), off this thread like any page.
        read_in_background(
            this, [page = cached->page, input = input_] { return table::build_declension_table(*page, input); },
            [this, result = *cached](const table::BuiltTable &built) {
                if (abandoned_)
                    return;
                outcome_.result = result;
                outcome_.table = built;
                outcome_.from_cache = true;
                end(Outcome::Kind::Table);
            });
        return;
    }
    emit network_used();
    if (!form_ || !form_->is_fresh())
        form_ = tools_.take_form();
    connect(form_.get(), &PreparedForm::settled, this, &LookupCommand::post_search_when_ready);
    post_search_when_ready();
}

void LookupCommand::post_search_when_ready()
{
    if (!form_ || !form_->is_settled() || search_job_)
        return;  // the form page is still on its way
    const PreparedFormPtr form = std::move(form_);  // a session serves one search only
    if (form->error()) {
        fail(*form->error());
        return;
    }
    search_session_ = form->session();
    search_job_ = tools_.declension.post_search(search_session_, *form->page(), lemma_);
    emit network_used();
    connect(search_job_.get(), &services::HttpJob::finished, this, &LookupCommand::on_search_finished);
}

void LookupCommand::on_search_finished()
{
    const services::HttpJobPtr job = std::move(search_job_);
    if (const std::optional<services::HttpError> &error = job->error()) {
        fail(failure_from(Dictionary::Declension, *error));
        return;
    }
    read_in_background(
        this,
        [response = job->response(), lemma = lemma_, input = input_] { return read_result_page(response, lemma, input); },
        [this](ResultPageRead read) {
            if (abandoned_)
                return;
            if (!read.has_table) {
                // A word found without forms still shows what it is.
                outcome_.headword = read.headword;
                end(Outcome::Kind::NoTable);
                return;
            }
            outcome_.result = SearchResult{lemma_, search_session_, read.page, read.register_entries, 0, read.headword};
            outcome_.table = std::move(read.table);
            tools_.search_cache.put(lemma_, outcome_.result);
            end(Outcome::Kind::Table);
        });
}

void LookupCommand::fail(const Failure &failure)
{
    outcome_.failure = failure;
    end(Outcome::Kind::Failed);
}

void LookupCommand::end(Outcome::Kind kind)
{
    outcome_.kind = kind;
    lemma_job_.reset();
    search_job_.reset();
    finish();
}

}  // namespace velmora::lookup
