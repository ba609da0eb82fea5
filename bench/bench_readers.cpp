// The page readers' speed on hostile pages of 1 MB and 8 MB: the table builder, the lemma and
// register readers, the headword line, the hidden form fields, accent stripping, glossing and matching. Each run
// parses the page and reads it, as a lookup does; the 8 MB run should take about 8 times as
// long as the 1 MB run.
#include "html/page.h"
#include "pages/declension_page.h"
#include "pages/headword_line.h"
#include "services/declension_service.h"
#include "services/lemma_service.h"
#include "table/declension_table.h"
#include "table/term_annotation.h"
#include "text/query_match.h"
#include "text/unicode_text.h"

#include "size_benchmark_main.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <vector>

using velmora::html::Page;
namespace services = velmora::services;
namespace table = velmora::table;
namespace text = velmora::text;

namespace {

// Repeats `piece` until the text is `size` characters long.
QString filled(qsizetype size, const std::function<QString(int)> &piece)
{
    QString out;
    out.reserve(size + 1024);
    for (int i = 0; out.size() < size; ++i)
        out += piece(i);
    out.truncate(size);
    return out;
}

const QString table_start = QStringLiteral("<table align=\"center\" border=\"1\">");

// A short Cyrillic word for i, different for every i.
QString word(int i)
{
    QString w;
    for (int rest = i + 1; rest > 0; rest /= 32)
        w += QChar(0x0430 + rest % 32);
    return w;
}

QString postback(int i)
{
    return QStringLiteral("javascript:__doPostBack(&#39;ctl00$ContentPlaceHolder1$dgv&#39;,&#39;Select$%1&#39;)")
        .arg(i);
}

using Reader = std::function<qsizetype(const Page &)>;

qsizetype build_table(const Page &page) { return table::build_declension_table(page, u"книги").rows.size(); }

struct Shape {
    const char *name;
    std::function<QString(qsizetype)> make;  // a page of about that many characters
    Reader read;
};

const Shape shapes[] = {
    {"table_unclosed_tr",
     [](qsizetype n) {
         return table_start + filled(n, [](int) { return QStringLiteral("<tr><td>називний<td>кни\u0301ги "); });
     },
     build_table},
    {"table_unclosed_td",
     [](qsizetype n) {
         return table_start + QStringLiteral("<tr>")
             + filled(n, [](int) { return QStringLiteral("<td>кни\u0301ги "); });
     },
     build_table},
    {"table_nested_tables",
     [](qsizetype n) {
         return filled(n, [](int) { return QStringLiteral("<table align=\"center\" border=\"1\"><tr><td>книга "); });
     },
     build_table},
    {"table_mark_run_in_a_cell",
     [](qsizetype n) {
         return table_start + QStringLiteral("<tr><td>називний</td><td>a")
             + filled(n, [](int) { return QStringLiteral("\u0301\u0316"); });
     },
     build_table},
    {"table_one_huge_cell",
     [](qsizetype n) {
         return table_start + QStringLiteral("<tr><td>називний</td><td>") + filled(n, [](int i) {
                    return i % 3 ? QStringLiteral("кни\u0301ги, ") : QStringLiteral("однина чол. р. ");
                });
     },
     build_table},
    {"lemma_nested_headings",
     [](qsizetype n) {
         return filled(n, [](int i) { return QStringLiteral("<h4 class=\"text-uppercase\"> %1 ").arg(word(i)); });
     },
     [](const Page &page) {
         return velmora::pages::read_lemma_page(page, QUrl(QStringLiteral("https://x/"))).lemmas.size();
     }},
    {"register_nested_rows",
     [](qsizetype n) {
         return QStringLiteral("<table id=\"ContentPlaceHolder1_dgv\">")
             + filled(n, [](int i) { return QStringLiteral("<tr><td><a href=\"%1\">за\u0301мок").arg(postback(i)); });
     },
     [](const Page &page) { return velmora::pages::read_register_entries(page, QStringLiteral("замок")).size(); }},
    {"headword_nested_centred_paragraphs",
     [](qsizetype n) {
         return QStringLiteral("<p class=\"word_style\">за\u0301мок<span class=\"gram_style\">– іменник")
             + filled(n, [](int i) { return QStringLiteral("<p class=\"td_inner_center_style\">%1").arg(word(i)); });
     },
     [](const Page &page) {
         const std::optional<velmora::pages::HeadwordLine> line = velmora::pages::read_headword_line(page);
         return line ? line->grammar.size() : qsizetype(0);
     }},
    {"form_many_hidden_inputs",
     [](qsizetype n) {
         return QStringLiteral("<form id=\"form1\">") + filled(n, [](int i) {
                    return QStringLiteral("<input type=\"hidden\" name=\"f%1\" value=\"v\">").arg(i);
                });
     },
     [](const Page &page) {
         return velmora::pages::search_fields(page, velmora::pages::find_form(page), QStringLiteral("замок"))
             .encoded()
             .size();
     }},
};

// Reads and writes 64 MB, more than any cache holds, so that the next iteration starts with
// nothing of the last one in the caches. A page comes from the network once and is read once:
// without this, the 1 MB runs would find their page and their reused heap blocks still in the
// caches, the 8 MB runs would not, and the comparison would measure the caches, not the code.
void evict_caches(benchmark::State &state)
{
    static std::vector<unsigned char> filler(64 * 1024 * 1024);
    state.PauseTiming();
    for (std::size_t i = 0; i < filler.size(); i += 64)
        ++filler[i];
    benchmark::ClobberMemory();
    state.ResumeTiming();
}

// Each benchmark makes its own input and lets go of it at the end, so that every size runs
// with the same heap around it rather than after all inputs of all sizes were made.
void parse_and_read(benchmark::State &state, const Shape &shape, qsizetype chars)
{
    const QString html = shape.make(chars);
    const Reader &read = shape.read;
    for (auto _ : state) {
        evict_caches(state);
        const Page page = Page::parse(html);
        benchmark::DoNotOptimize(read(page));
    }
    state.SetBytesProcessed(state.iterations() * html.size() * qint64(sizeof(char16_t)));
}

// The text functions alone, on one long text.
struct TextShape {
    const char *name;
    std::function<QString(qsizetype)> make;
    std::function<qsizetype(const QString &)> run;
};

const TextShape text_shapes[] = {
    {"strip_accents_mark_run",
     [](qsizetype n) { return QStringLiteral("a") + filled(n, [](int) { return QStringLiteral("\u0301\u0316"); }); },
     [](const QString &s) { return text::strip_accents(s).size(); }},
    {"gloss_long_cell",
     [](qsizetype n) {
         return filled(
             n, [](int i) { return i % 2 ? QStringLiteral("1 особа однина ") : QStringLiteral("чол.  р. кличний "); });
     },
     [](const QString &s) { return table::convert_ua_terms(s).size(); }},
    {"match_long_cell",
     [](qsizetype n) { return filled(n, [](int) { return QStringLiteral("кни\u0301ги, (книга); "); }); },
     [](const QString &s) { return qsizetype(text::cell_contains_query(s, u"книжка")); }},
};

void run_text(benchmark::State &state, const TextShape &shape, qsizetype chars)
{
    const QString input = shape.make(chars);
    const auto &run = shape.run;
    for (auto _ : state) {
        evict_caches(state);
        benchmark::DoNotOptimize(run(input));
    }
    state.SetBytesProcessed(state.iterations() * input.size() * qint64(sizeof(char16_t)));
}

// The fastest repetition: what the code costs when nothing else on the machine gets in its way.
double fastest(const std::vector<double> &times) { return *std::min_element(times.begin(), times.end()); }

void register_benchmarks()
{
    for (const qsizetype megabytes : {1, 8}) {
        // Sizes count UTF-16 characters of two bytes each.
        const qsizetype chars = megabytes * 1024 * 1024 / 2;
        const std::string size = "/" + std::to_string(megabytes) + "MB";
        for (const Shape &shape : shapes) {
            benchmark::RegisterBenchmark((std::string("reader/") + shape.name + size).c_str(), parse_and_read, shape,
                                         chars)
                ->Unit(benchmark::kMillisecond)
                ->ComputeStatistics("min", fastest);
        }
        for (const TextShape &shape : text_shapes) {
            benchmark::RegisterBenchmark((std::string("text/") + shape.name + size).c_str(), run_text, shape, chars)
                ->Unit(benchmark::kMillisecond)
                ->ComputeStatistics("min", fastest);
        }
    }
}

}  // namespace

int main(int argc, char **argv) { return velmora::bench::run_size_benchmarks(argc, argv, register_benchmarks); }
