// What a hostile server costs the HTTP client, against the local fake HTTPS server:
// a body of 1 GiB; error answers (404, 500) with a body of 3 GiB, to a page request and to a
// recording's (which streams into a temporary file); for each, the peak memory of the
// process, the bytes the server got to send and the time to the failure. And an answer that
// drips one byte every 2 s with a 3 s time-out (time to the failure: the 30 s deadline).
// One iteration each; the figures are counters.
//   bench_hostile_server --benchmark_filter=huge     (run each alone: peak memory only grows)
//   bench_hostile_server --benchmark_filter=error_body/404/page
#include "services/http_client.h"

#include "https_server.h"
#include "test_pki.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryFile>

#include <functional>

#include <sys/resource.h>

using namespace velmora::services;

using velmora::testing::HttpReply;
using velmora::testing::HttpsServer;
using velmora::testing::LoggedRequest;
using velmora::testing::TestPki;

namespace {

double peak_rss_mib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

void run_hostile(benchmark::State &state, const HttpReply &reply, int timeout_ms,
                 const std::function<void(HttpRequest &)> &shape = {})
{
    HttpsServer server;
    if (!server.listen()) {
        state.SkipWithError("cannot listen");
        return;
    }
    server.set_handler([&reply](const LoggedRequest &) { return reply; });
    ServiceConfig config = ServiceConfig::production();
    config.extra_ca = {TestPki::instance().ca};
    HttpClient client(config);
    HttpRequest request;
    request.url = server.url(QStringLiteral("/"));
    request.timeout_ms = timeout_ms;
    if (shape)
        shape(request);
    QString outcome;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const HttpJobPtr job = client.start(request);
        QEventLoop loop;
        QObject::connect(job.get(), &HttpJob::finished, &loop, &QEventLoop::quit);
        loop.exec();
        if (const std::optional<HttpError> &error = job->error())
            outcome = error->description();
        else
            outcome = QStringLiteral("accepted %1 bytes").arg(job->response().body.size());
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    state.counters["peak_rss_MiB"] = peak_rss_mib();
    state.counters["server_sent_MiB"] = server.filler_bytes_sent() / (1024.0 * 1024.0);
    state.SetLabel(outcome.left(60).toStdString());
}

void huge_body(benchmark::State &state)
{
    HttpReply reply = HttpReply::html({});
    reply.filler_bytes = qint64(1) << 30;
    run_hostile(state, reply, 15000);
}
BENCHMARK(huge_body)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// An error status with an endless body: the failure shows at the head, the body is not read.
void error_body(benchmark::State &state, int status, bool recording)
{
    HttpReply reply = HttpReply::html("<html>", status);
    reply.filler_bytes = qint64(3) << 30;
    QTemporaryFile file;
    if (recording && !file.open()) {
        state.SkipWithError("no temporary file");
        return;
    }
    run_hostile(state, reply, 10000, [&](HttpRequest &request) {
        if (!recording)
            return;
        request.max_body_bytes = MAX_RECORDING_BYTES;
        request.accepted_types = {"audio/*", "application/octet-stream"};
        request.body_sink = &file;
    });
}
BENCHMARK_CAPTURE(error_body, 404 / page, 404, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(error_body, 500 / page, 500, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(error_body, 404 / recording, 404, true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(error_body, 500 / recording, 500, true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void drip_past_the_deadline(benchmark::State &state)
{
    HttpReply reply = HttpReply::html(QByteArray(100, 'x'));
    reply.drip_interval_ms = 2000;
    run_hostile(state, reply, 3000);
}
BENCHMARK(drip_past_the_deadline)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
