// Round trips per lookup, through the lookup controller against the local fake dictionaries
// made to look far away (every chunk delayed by half the round-trip time, every new
// connection by one more round trip). Reported as manual time and as the counter
// "round_trips" (elapsed time / round-trip time), for these cases:
//   cold                   a new controller whose connections were opened and whose form
//                          pages were prepared ahead of time (the analyser guesses right)
//   new_lemma/guess_right  a lemma not seen in this run, the analyser's guess confirmed
//   new_lemma/guess_wrong  a lemma not seen in this run, the analyser guessing another one
//   new_lemma/no_analyser  a lemma not seen in this run, without the analyser
//   another_form           another form of a lemma already shown (книги after книга)
//   same_input             the very same input again
// Between lookups the benchmark waits, untimed, until the form pages used are prepared again,
// as they are by the time a learner has typed the next word. The analyser is a table of the
// made-up words the benchmark looks up (Hunspell knows none of them); what it costs itself is
// microseconds.
// --rtt_ms=N sets the emulated round-trip time (default 200).

#include "fake_declension_service.h"
#include "fake_lemma_service.h"
#include "fixture_pages.h"
#include "lookup/lookup_controller.h"
#include "test_pki.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <QHash>

#include <cstring>
#include <memory>

using namespace velmora;
using namespace velmora::testing;

namespace {

int rtt_ms = 200;

// The analyser's answers, set by the benchmark as it makes up its words.
class TableGuesser : public analysis::LemmaGuesser {
public:
    QStringList candidate_lemmas(const QString &word) const override { return lemmas.value(word); }
    QHash<QString, QStringList> lemmas;
};

enum class Guess { Right, Wrong, None };

struct Services {
    Services()
    {
        load_standard_fixtures(lemma);
        load_standard_fixtures(declension);
        lemma.set_latency_ms(rtt_ms);
        declension.set_latency_ms(rtt_ms);
    }
    services::ServiceConfig config() const
    {
        services::ServiceConfig c;
        c.lemma_service_base = lemma.base();
        c.lemma_service_root = lemma.root();
        c.declension_base = declension.base();
        c.extra_ca = {TestPki::instance().ca};
        return c;
    }
    // A word of its own whose lemma is a lemma of its own, both unseen so far, and what the
    // analyser makes of the word.
    std::pair<QString, QString> fresh_word(Guess guess = Guess::Right)
    {
        QString suffix;
        for (int n = counter++; suffix.isEmpty() || n > 0; n /= 32)
            suffix += QChar(u'а' + n % 32);
        const QString lemma_word = QStringLiteral("лема") + suffix;
        const QString form = QStringLiteral("форма") + suffix;
        lemma.add_word(form, {lemma_word.toUpper()});
        lemma.add_word(lemma_word, {lemma_word.toUpper()});
        declension.add_search_result(lemma_word, read_fixture(QStringLiteral("declension/knyha.html")));
        if (guess == Guess::Right)
            guesser->lemmas.insert(form, {lemma_word});
        else if (guess == Guess::Wrong)
            guesser->lemmas.insert(form, {QStringLiteral("хибна") + suffix});
        return {form, lemma_word};
    }
    std::shared_ptr<TableGuesser> guesser = std::make_shared<TableGuesser>();
    FakeLemmaService lemma;
    FakeDeclensionService declension;
    int counter = 0;
};

Services &services_instance()
{
    static Services s;
    return s;
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One lookup, from the command to the end of its display; milliseconds.
double timed_look_up(lookup::LookupController &controller, const QString &input)
{
    QEventLoop loop;
    bool done = false;
    QObject::connect(&controller, &lookup::LookupController::idle, &loop, [&] {
        done = true;
        loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    controller.look_up(input);
    if (!done)
        loop.exec();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Until the form pages prepared ahead are in (or failed).
void settle(lookup::LookupController &controller)
{
    while (!controller.forms_settled())
        spin(10);
}

// A controller on a client of its own, as the program has one: its own connections. The
// client is made first and goes last.
struct OwnClient {
    explicit OwnClient(const services::ServiceConfig &config) : client(config) { }
    services::HttpClient client;
};
struct Controller : OwnClient, lookup::LookupController {
    explicit Controller(const services::ServiceConfig &config) : OwnClient(config), lookup::LookupController(client) { }
};

std::unique_ptr<Controller> warm_controller(bool analyser = true)
{
    auto controller = std::make_unique<Controller>(services_instance().config());
    if (analyser)
        controller->set_lemma_guesser(services_instance().guesser);
    controller->warm_up_connections();
    spin(4 * rtt_ms);  // TCP and TLS set up, with time to spare
    settle(*controller);
    return controller;
}

// The lookup's time, and its round trips summed for the counter (averaged per iteration).
void report(benchmark::State &state, double ms)
{
    state.SetIterationTime(ms / 1000.0);
    benchmark::Counter &round_trips = state.counters["round_trips"];
    round_trips.flags = benchmark::Counter::kAvgIterations;
    round_trips.value += ms / rtt_ms;
}

void cold(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const auto [form, lemma] = services_instance().fresh_word();
        auto controller = warm_controller();
        state.ResumeTiming();
        report(state, timed_look_up(*controller, form));
    }
}

void new_lemma(benchmark::State &state, Guess guess)
{
    auto controller = warm_controller(guess != Guess::None);
    timed_look_up(*controller, services_instance().fresh_word(guess).first);  // the connections are in use
    for (auto _ : state) {
        state.PauseTiming();
        settle(*controller);
        const auto [form, lemma] = services_instance().fresh_word(guess);
        state.ResumeTiming();
        report(state, timed_look_up(*controller, form));
    }
}

void another_form(benchmark::State &state)
{
    auto controller = warm_controller();
    for (auto _ : state) {
        const auto [form, lemma] = services_instance().fresh_word();
        timed_look_up(*controller, lemma);  // the lemma itself first
        settle(*controller);
        report(state, timed_look_up(*controller, form));
    }
}

void same_input(benchmark::State &state)
{
    auto controller = warm_controller();
    const auto [form, lemma] = services_instance().fresh_word();
    timed_look_up(*controller, form);
    for (auto _ : state)
        report(state, timed_look_up(*controller, form));
}

}  // namespace

BENCHMARK(cold)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(new_lemma, guess_right, Guess::Right)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(new_lemma, guess_wrong, Guess::Wrong)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(new_lemma, no_analyser, Guess::None)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(another_form)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(same_input)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--rtt_ms=", 9) == 0)
            rtt_ms = std::atoi(argv[i] + 9);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
