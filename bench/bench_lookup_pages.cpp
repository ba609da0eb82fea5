// What a lookup does with the real saved pages, from the body bytes as the HTTP client hands
// them over (an HttpResponse with its Content-Type) to what the window shows, in the heap
// settings of the shipped program (glibc's defaults: neither the program nor its application
// object calls mallopt). Throughput is of the body's bytes.
//
//   lemma/PAGE        services::parse_response_page (decoding and parsing) and
//                     pages::read_lemma_page, for each slovnyk-*.html
//   table/PAGE        services::parse_response_page and table::build_declension_table, for
//                     each dictua-*.html
//   result_page/PAGE  all that the lookup's worker thread reads from a result page of the
//                     declension service: the above, the inflection table's node, the register
//                     (search results only) and the headword line; the controller's check for a
//                     lost session is one more query of the tree and is left out
//
// The pages are read from the shared fixtures folder (VELMORA_REAL_FIXTURES); without it there
// is nothing to run. They stay there: the project keeps no copy.

#include "lookup/search_result.h"
#include "pages/lemma_page.h"
#include "services/http_client.h"
#include "services/lemma_service.h"
#include "services/page_fetch.h"
#include "table/declension_table.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace html = velmora::html;
namespace services = velmora::services;
namespace table = velmora::table;
namespace pages = velmora::pages;
namespace lookup = velmora::lookup;

namespace {

const QByteArray content_type = "text/html; charset=utf-8";

// For each declension page: the word typed, and the lemma of the search when the page answers
// a search (its register is read then), or nothing for a page chosen from the register.
struct DeclensionPage {
    const char *file;
    const char *input;
    const char *register_lemma;
};

const DeclensionPage declension_pages[] = {
    {"dictua-adjective-dobryi.html", "доброго", "добрий"}, {"dictua-indeclinable-duzhe.html", "дуже", "дуже"},
    {"dictua-noun-zamok-homonym2.html", "замку", ""},      {"dictua-register-homonyms-zamok.html", "замок", "замок"},
    {"dictua-verb-hovoryty.html", "говорю", "говорити"},
};

services::HttpResponse response_of(const QByteArray &body, const QUrl &url)
{
    services::HttpResponse response;
    response.final_url = url;
    response.status = 200;
    response.content_type = content_type;
    response.body = body;
    response.body_bytes = body.size();
    return response;
}

void lemma_page(benchmark::State &state, const services::HttpResponse &response)
{
    const QUrl root(QStringLiteral("https://slovnyk.ua/"));
    for (auto _ : state) {
        const html::PagePtr page = services::parse_response_page(response);
        const pages::LemmaPage read = pages::read_lemma_page(*page, root);
        benchmark::DoNotOptimize(read.lemmas.size());
    }
    state.SetBytesProcessed(state.iterations() * response.body.size());
}

void table_page(benchmark::State &state, const services::HttpResponse &response, const QString &input)
{
    for (auto _ : state) {
        const html::PagePtr page = services::parse_response_page(response);
        const table::BuiltTable built = table::build_declension_table(*page, input);
        benchmark::DoNotOptimize(built.rows.size());
    }
    state.SetBytesProcessed(state.iterations() * response.body.size());
}

void result_page(benchmark::State &state, const services::HttpResponse &response, const QString &input,
                 const QString &register_lemma)
{
    for (auto _ : state) {
        // Exactly what the lookup's worker thread does with a search's answer.
        const lookup::ResultPageRead read = lookup::read_result_page(response, register_lemma, input);
        benchmark::DoNotOptimize(read.table.rows.size());
        benchmark::DoNotOptimize(read.headword.has_value());
    }
    state.SetBytesProcessed(state.iterations() * response.body.size());
}

// The fastest repetition: what the code costs when nothing else on the machine gets in its way.
double fastest(const std::vector<double> &times) { return *std::min_element(times.begin(), times.end()); }

QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The number of benchmarks registered.
int register_benchmarks()
{
    const QDir fixtures(QStringLiteral(VELMORA_REAL_FIXTURES));
    int registered = 0;
    for (const QString &name : fixtures.entryList({QStringLiteral("slovnyk-*.html")}, QDir::Files, QDir::Name)) {
        const QByteArray body = read_file(fixtures.filePath(name));
        if (body.isEmpty())
            continue;
        const auto response = response_of(body, QUrl(QStringLiteral("https://slovnyk.ua/index.php")));
        benchmark::RegisterBenchmark(("lemma/" + name).toStdString().c_str(), lemma_page, response)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", fastest);
        ++registered;
    }
    for (const DeclensionPage &entry : declension_pages) {
        const QByteArray body = read_file(fixtures.filePath(QString::fromUtf8(entry.file)));
        if (body.isEmpty())
            continue;
        const auto response = response_of(body, QUrl(QStringLiteral("https://lcorp.ulif.org.ua/dictua/")));
        const QString input = QString::fromUtf8(entry.input);
        benchmark::RegisterBenchmark((std::string("table/") + entry.file).c_str(), table_page, response, input)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", fastest);
        benchmark::RegisterBenchmark((std::string("result_page/") + entry.file).c_str(), result_page, response, input,
                                     QString::fromUtf8(entry.register_lemma))
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", fastest);
        registered += 2;
    }
    return registered;
}

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (register_benchmarks() == 0) {
        std::fprintf(stderr, "bench_lookup_pages: no real saved pages in %s: nothing to measure\n",
                     VELMORA_REAL_FIXTURES);
        return 0;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
