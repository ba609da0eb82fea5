/*
 * Waits for a form page, posts the search in that form's session, has the answer read on a worker
 * thread and keeps either the failure or what was read. A failed form, a failed post and a
 * finished read all close through end(), which sets done_ before done() goes out.
 */
#include "lookup/speculative_search.h"

#include "lookup/background_read.h"

namespace velmora::lookup {

SpeculativeSearch::SpeculativeSearch(LookupTools &tools, QString lemma, QString input, PreparedFormPtr form,
                                     QObject *parent)
    : QObject(parent), tools_(tools), lemma_(std::move(lemma)), input_(std::move(input)), form_(std::move(form))
{
    connect(form_.get(), &PreparedForm::settled, this, &SpeculativeSearch::post_when_ready);
    // Reported from the event loop, so that the caller has connected first.
    QMetaObject::invokeMethod(this, &SpeculativeSearch::post_when_ready, Qt::QueuedConnection);
}

void SpeculativeSearch::post_when_ready()
{
    // Reached from settled() and from the queued call, in either order: the first to find the form
    // settled takes it, and a later call meets an empty form_.
    if (!form_ || !form_->is_settled())
        return;
    const PreparedFormPtr form = std::move(form_);
    if (form->error()) {
        failure_ = form->error();
        end();
        return;
    }
    // Kept here because the form is destroyed when this function returns. After a form failure
    // session_ stays null.
    session_ = form->session();
    job_ = tools_.declension.post_search(session_, *form->page(), lemma_);
    emit network_used();
    connect(job_.get(), &services::HttpJob::finished, this, [this] {
        const services::HttpJobPtr job = std::move(job_);
        if (const std::optional<services::HttpError> &error = job->error()) {
            failure_ = failure_from(Dictionary::Declension, *error);
            end();
            return;
        }
        // The worker gets its own copies of the response, lemma and input, so it reads nothing of
        // this object.
        read_in_background(
            this,
            [response = job->response(), lemma = lemma_, input = input_] {
                return read_result_page(response, lemma, input);
            },
            [this](ResultPageRead read) {
                if (read.has_table)
                    tools_.search_cache.put(lemma_, SearchResult{lemma_, session_, read.page, read.register_entries, 0,
                                                                 read.headword});
                read_ = std::move(read);
                end();
            });
    });
}

void SpeculativeSearch::end()
{
    done_ = true;
    emit done();
}

}  // namespace velmora::lookup
