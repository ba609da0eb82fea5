// The local lemma analyser on the system's Ukrainian dictionary (Debian's hunspell-uk), read in
// place by analysis::DictionaryGuesser, against Hunspell's own library on the same files:
//
//   open/reader, open/hunspell      reading the dictionary, with the heap it keeps afterwards
//                                   (heap_MiB, glibc's count of bytes in use) and the growth of
//                                   the resident set (rss_MiB)
//   lemmas/reader, lemmas/hunspell  the lemmas of one word, over the forms of the
//                                   benchmark's word list in turn
//
// Without the dictionary there is nothing to run.

#include "analysis/dictionary_guesser.h"
#include "proc_status.h"
#include "text/unicode_text.h"

#include <benchmark/benchmark.h>
#include <hunspell.hxx>

#include <QFile>
#include <QStringList>

#include <malloc.h>

#include <memory>
#include <variant>

namespace analysis = velmora::analysis;

using velmora::bench::rss_mib;

namespace {

const QString aff_path = QStringLiteral("/usr/share/hunspell/uk_UA.aff");
const QString dic_path = QStringLiteral("/usr/share/hunspell/uk_UA.dic");

// Forms a learner types: nouns, verbs, adjectives, a proper noun, capitals, and words that are
// no form of anything.
const QStringList forms{
    QStringLiteral("книги"),   QStringLiteral("читаю"),    QStringLiteral("доброго"),     QStringLiteral("замку"),
    QStringLiteral("брав"),    QStringLiteral("пішов"),    QStringLiteral("столом"),      QStringLiteral("матері"),
    QStringLiteral("Києва"),   QStringLiteral("КНИГИ"),    QStringLiteral("людей"),       QStringLiteral("м'яса"),
    QStringLiteral("кврпщаю"), QStringLiteral("написали"), QStringLiteral("українською"), QStringLiteral("дітьми"),
};

double heap_mib()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

bool have_dictionary(benchmark::State &state)
{
    if (QFile::exists(aff_path) && QFile::exists(dic_path))
        return true;
    state.SkipWithError("no /usr/share/hunspell/uk_UA.aff and uk_UA.dic (scripts/setup installs hunspell-uk)");
    return false;
}

template <typename Open>
void measure_open(benchmark::State &state, Open open)
{
    if (!have_dictionary(state))
        return;
    double heap = 0;
    double rss = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const double heap_before = heap_mib();
        const double rss_before = rss_mib();
        auto opened = open();
        malloc_trim(0);
        heap = heap_mib() - heap_before;
        rss = rss_mib() - rss_before;
        benchmark::DoNotOptimize(opened);
    }
    state.counters["heap_MiB"] = heap;
    state.counters["rss_MiB"] = rss;
}

void open_reader(benchmark::State &state)
{
    measure_open(state, [] { return analysis::DictionaryGuesser::open(aff_path, dic_path); });
}

void open_hunspell(benchmark::State &state)
{
    measure_open(state, [] {
        return std::make_unique<Hunspell>(QFile::encodeName(aff_path).constData(),
                                          QFile::encodeName(dic_path).constData());
    });
}

void lemmas_reader(benchmark::State &state)
{
    if (!have_dictionary(state))
        return;
    auto opened = analysis::DictionaryGuesser::open(aff_path, dic_path);
    if (auto *error = std::get_if<analysis::GuesserError>(&opened)) {
        state.SkipWithError(error->description.toStdString().c_str());
        return;
    }
    const auto &guesser = std::get<std::unique_ptr<analysis::DictionaryGuesser>>(opened);
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(guesser->candidate_lemmas(forms[i++ % forms.size()]));
}

// What the program would do with Hunspell: the word in UTF-8, its stems, lower-cased.
void lemmas_hunspell(benchmark::State &state)
{
    if (!have_dictionary(state))
        return;
    Hunspell hunspell(QFile::encodeName(aff_path).constData(), QFile::encodeName(dic_path).constData());
    qsizetype i = 0;
    for (auto _ : state) {
        const QString &word = forms[i++ % forms.size()];
        std::vector<std::string> stems = hunspell.stem(word.toStdString());
        if (stems.empty())
            stems = hunspell.stem(velmora::text::to_lower_full(word).toStdString());
        QStringList lemmas;
        for (const std::string &stem : stems)
            lemmas << velmora::text::to_lower_full(QString::fromStdString(stem));
        benchmark::DoNotOptimize(lemmas);
    }
}

}  // namespace

BENCHMARK(open_reader)->Name("open/reader")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(open_hunspell)->Name("open/hunspell")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(lemmas_reader)->Name("lemmas/reader")->Unit(benchmark::kMicrosecond);
BENCHMARK(lemmas_hunspell)->Name("lemmas/hunspell")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
