// The page reader's speed: each real saved page (parse and find the h4 headings), and
// generated hostile inputs of 1 MB and 8 MB (the 8 MB run should take about 8 times as long).
// The parser alone, on text already decoded, with the heap settings of size_benchmark_main.h;
// bench_lookup_pages times what a lookup does with the real pages' bodies.
#include "html/page.h"

#include "size_benchmark_main.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <functional>

using velmora::html::ElementQuery;
using velmora::html::Page;

namespace {

// `bytes` is the size of the saved file, passed separately because `html` is already decoded: a
// Cyrillic letter takes two bytes in UTF-8 but one QChar, so html.size() would give another
// throughput.
void parse_and_find_headings(benchmark::State &state, const QString &html, qint64 bytes)
{
    // Built before the loop, so that only parsing and searching are timed.
    const ElementQuery headings{{QStringLiteral("h4")}, {}, {}, {}, {}};
    for (auto _ : state) {
        const Page page = Page::parse(html);
        auto found = page.find_all(page.document(), headings);
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// Counts the text as held in memory, two bytes per character: 524288 characters make 1 MiB per
// iteration.
void parse_only(benchmark::State &state, const QString &html)
{
    for (auto _ : state) {
        const Page page = Page::parse(html);
        benchmark::DoNotOptimize(page.node_count());
    }
    state.SetBytesProcessed(state.iterations() * html.size() * qint64(sizeof(char16_t)));
}

// Repeats `piece` until the text is `size` characters long.
QString filled(qsizetype size, const std::function<QString(int)> &piece)
{
    QString out;
    // The spare 1024 characters take the overshoot of the last piece, so the text doesn't have to
    // be reallocated.
    out.reserve(size + 1024);
    for (int i = 0; out.size() < size; ++i)
        out += piece(i);
    // The cut may fall inside a tag or an entity, so a page can end in the middle of one.
    out.truncate(size);
    return out;
}

// `make` takes a length in characters, not bytes; a prefix put before the filled part comes on top
// of it.
struct Hostile {
    const char *name;
    std::function<QString(qsizetype)> make;
};

const Hostile hostile_inputs[] = {
    {"unclosed_tags",
     [](qsizetype n) { return filled(n, [](int) { return QStringLiteral("<p><td><li><a href=x>text "); }); }},
    {"unmatched_end_tags",
     [](qsizetype n) {
         // No end tag here names a div, so the thousand stay open and the unmatched end tags
         // arrive deep inside them.
         return QStringLiteral("<div>").repeated(1000)
             + filled(n, [](int) { return QStringLiteral("</span></td>x</p>"); });
     }},
    {"attribute_storm",
     [](qsizetype n) {
         return QStringLiteral("<a ")
             + filled(n, [](int i) { return QStringLiteral("a%1='v' x=\"&amp;\" y=%2 ").arg(i % 5000).arg(i); });
     }},
    {"ampersand_storm",
     [](qsizetype n) {
         return filled(n, [](int) { return QStringLiteral("&&amp&amp;&#;&#x80;&notit;&#99999999;&copy=&zz;"); });
     }},
    {"unterminated_comment",
     [](qsizetype n) {
         // Neither "-->" nor "--!>" ever appears, so the comment runs to the end of the input and
         // its p tags are mere text.
         return QStringLiteral("<!--") + filled(n, [](int) { return QStringLiteral("- -- --! <p>x</p> "); });
     }},
    {"deep_nesting",
     [](qsizetype n) {
         return filled(n, [](int i) { return i % 2 ? QStringLiteral("<b>") : QStringLiteral("<i>"); });
     }},
    {"less_than_storm",
     [](qsizetype n) { return filled(n, [](int) { return QStringLiteral("a < b <3 <<</ </> "); }); }},
};

// All inputs are built here, before the first benchmark runs, and stay in memory with their
// registrations.
void register_benchmarks()
{
    const QDir fixtures(QStringLiteral(VELMORA_REAL_FIXTURES));
    for (const QString &name : fixtures.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        QFile file(fixtures.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const QString html = QString::fromUtf8(bytes);
        benchmark::RegisterBenchmark(("real/" + name).toStdString().c_str(), parse_and_find_headings, html,
                                     qint64(bytes.size()))
            ->Unit(benchmark::kMicrosecond);
    }
    for (const Hostile &input : hostile_inputs) {
        for (const qsizetype megabytes : {1, 8}) {
            // Sizes count UTF-16 characters of two bytes each.
            const QString html = input.make(megabytes * 1024 * 1024 / 2);
            // Gives names such as "hostile/unclosed_tags/1MB", which --benchmark_filter can
            // select.
            benchmark::RegisterBenchmark(
                (std::string("hostile/") + input.name + "/" + std::to_string(megabytes) + "MB").c_str(), parse_only,
                html)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

}  // namespace

int main(int argc, char **argv) { return velmora::bench::run_size_benchmarks(argc, argv, register_benchmarks); }
