// The memory the window holds as lookups go on past what the cache keeps: 1,000 lookups of
// distinct words (each its own lemma, with an inflection table) through the real window
// (offscreen) against the local fake dictionaries, printing the resident set at 10, 200 (the
// cache is full) and 1,000 lookups, and the ratio of the last two. The goal: at most 1.1.
//
//   build/bench/bench_lookup_memory            with the program's heap settings (main.cpp:
//                                              one arena, trimmed when a command has ended)
//   build/bench/bench_lookup_memory --default  with glibc's default arenas, to compare
//   build/bench/bench_lookup_memory --trim     default arenas, malloc_trim after each lookup
//
// The pages are the real ones where the saved pages are at hand (VELMORA_REAL_FIXTURES: the
// lemma service's 357 KB page for «пролітати», its headword replaced by each word, and the
// declension service's page for «добрий»), else the project's small fixtures.
//
// The fakes run in the same process; their request logs are cleared as the run goes, so
// what grows is the window's (and the fakes' sessions, a few hundred bytes per lookup).

#include "app/heap_arenas.h"
#include "app_harness.h"
#include "fixture_pages.h"
#include "proc_status.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>

#include <cstdio>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace velmora;
using namespace velmora::testing;

using velmora::bench::rss_mib;

namespace {

// Distinct Cyrillic words of two or three syllables.
QStringList words(int count)
{
    const QString consonants = QStringLiteral("бвгдклмнпрстх");
    const QString vowels = QStringLiteral("аеиоу");
    QStringList syllables;
    for (const QChar c : consonants)
        for (const QChar v : vowels)
            syllables << QString(c) + v;
    QStringList out;
    for (const QString &a : syllables)
        for (const QString &b : syllables)
            for (const QString &c : syllables) {
                if (out.size() == count)
                    return out;
                out << a + b + c;
            }
    return out;
}

}  // namespace

int main(int argc, char **argv)
{
    const bool default_arenas = argc > 1
        && (std::strcmp(argv[1], "--default") == 0 || std::strcmp(argv[1], "--trim") == 0);
    const bool trim = argc > 1 && std::strcmp(argv[1], "--trim") == 0;
    if (!default_arenas)
        app::bound_heap_arenas();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    const int total = 1000;
    const QStringList inputs = words(total + 1);
    AppHarness app(15000);
    if (!default_arenas)
        app::trim_heap_when_idle(app.window->controller());
    QFile real_lemma_page(QStringLiteral(VELMORA_REAL_FIXTURES "/slovnyk-search-prolitaty.html"));
    QFile real_table_page(QStringLiteral(VELMORA_REAL_FIXTURES "/dictua-adjective-dobryi.html"));
    const bool real = real_lemma_page.open(QIODevice::ReadOnly) && real_table_page.open(QIODevice::ReadOnly);
    const QByteArray lemma_page = real ? real_lemma_page.readAll() : QByteArray();
    const QByteArray page = real ? real_table_page.readAll() : read_fixture(QStringLiteral("declension/knyha.html"));
    std::printf("pages: %s\n", real ? "the saved real ones" : "the project's fixtures");
    for (const QString &word : inputs) {
        if (!real)
            app.lemma.add_word(word, {word.toUpper()});
        app.declension.add_search_result(word, page);  // shared, not copied
    }
    if (real) {
        // Each word's page made when it is asked for, so that the fake holds one.
        const QByteArray base_path = app.lemma.base().path().toUtf8();
        app.lemma.server().set_handler([&app, lemma_page, base_path](const LoggedRequest &request) {
            if (request.path != base_path)
                return app.lemma.answer(request);
            const QString word = FakeLemmaService::decode_search_word(request.query);
            return HttpReply::html(QByteArray(lemma_page).replace(QStringLiteral("пролітати").toUtf8(), word.toUtf8()));
        });
    }
    app.look_up(inputs.last());  // the connections and the first TLS set-up
    const double idle = rss_mib();
    std::printf("heap: %s\n",
                trim                 ? "glibc default arenas, malloc_trim after each lookup"
                    : default_arenas ? "glibc default arenas"
                                     : "the program's (main.cpp)");
    std::printf("after 1 lookup: %.1f MiB\n", idle);
    double at_200 = 0;
    for (int i = 0; i < total; ++i) {
        app.look_up(inputs.at(i));
        if (app.view_lines().size() < 4)
            std::printf("lookup %d (%s) showed no table\n", i + 1, qPrintable(inputs.at(i)));
#ifdef __GLIBC__
        if (trim)
            malloc_trim(0);
#endif
        if ((i + 1) % 50 == 0) {
            app.lemma.server().clear_log();
            app.declension.server().clear_log();
        }
        const int done = i + 1;
        if (done == 10 || done == 200 || done == 500 || done == 1000) {
            const double rss = rss_mib();
            if (done == 200)
                at_200 = rss;
            std::printf("after %d lookups: %.1f MiB\n", done, rss);
            std::fflush(stdout);
        }
    }
    const double at_1000 = rss_mib();
    std::printf("1000 / 200: %.3f (goal: at most 1.1)\n", at_200 > 0 ? at_1000 / at_200 : 0.0);
    return 0;
}
