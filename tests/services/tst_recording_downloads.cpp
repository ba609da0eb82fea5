// Recordings fetched into files, against the local fake lemma service over real HTTPS: what a
// failure is, one download and one file per recording, no part of a recording left behind,
// and temporary folders that cannot hold a recording: full, filling up during the download,
// read-only. Those folders are small file systems (tmpfs) that the test mounts in the private
// mount namespace in_private_mounts.sh runs it in.

#include "services/recording_downloads.h"

#include "fake_lemma_service.h"
#include "patience.h"
#include "test_pki.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace velmora::services;
using velmora::testing::FakeLemmaService;
using velmora::testing::HttpReply;
using velmora::testing::LoggedRequest;
using velmora::testing::PATIENCE_MS;
using velmora::testing::TestPki;

using Kind = RecordingFailure::Kind;
Q_DECLARE_METATYPE(RecordingFailure::Kind)

namespace {

// The system's temporary folder for one test (TMPDIR, which QDir::tempPath() follows).
class TemporaryFolder {
public:
    explicit TemporaryFolder(const QString &path) : old_(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~TemporaryFolder() { qputenv("TMPDIR", old_); }

private:
    QByteArray old_;
};

QStringList recordings_in(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("velmora-*.mp3")}, QDir::Files);
}

QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Why `mount` cannot be used here, or "" when it can.
QString why_no_mounts()
{
    if (qEnvironmentVariableIsSet("VELMORA_PRIVATE_MOUNTS"))
        return QString();
    const QString problem = qEnvironmentVariable("VELMORA_PRIVATE_MOUNTS_PROBLEM",
                                                 QStringLiteral("not run through tests/services/in_private_mounts.sh"));
    return problem;
}

// Mounts a tmpfs at `folder` with these options; "" or what went wrong.
QString mount_tmpfs(const QString &folder, const QString &options)
{
    QProcess mount;
    mount.setProcessChannelMode(QProcess::MergedChannels);
    mount.start(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                 QStringLiteral("velmora-test"), folder});
    if (!mount.waitForFinished(30'000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
        return QStringLiteral("mount -o %1 failed: %2").arg(options, QString::fromLocal8Bit(mount.readAll()));
    return QString();
}

void unmount(const QString &folder) { QProcess::execute(QStringLiteral("umount"), {folder}); }

// Fills the file system of `folder` to the last byte.
void fill(const QString &folder)
{
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) { }
    while (filler.write("f", 1) == 1) { }
}

struct Answer {
    QUrl asked;
    QString path;                             // fetched
    std::optional<RecordingFailure> failure;  // or failed
};

}  // namespace

class TestRecordingDownloads : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void failures_say_what_happened_and_leave_no_file_data();
    void failures_say_what_happened_and_leave_no_file();
    void a_folder_that_cannot_hold_the_recording_data();
    void a_folder_that_cannot_hold_the_recording();
    void one_download_and_one_file_per_recording();
    void a_failed_download_is_not_kept();
    void downloads_under_way_when_the_downloads_go_leave_no_file();

private:
    // Asks for `path` on the fake and waits for its answer.
    Answer fetch(const QString &path);
    bool wait_for_answers(qsizetype n)
    {
        return QTest::qWaitFor([&] { return answers_.size() >= n; }, PATIENCE_MS);
    }
    QUrl audio_url(const QString &path) const { return lemma_->root().resolved(QUrl(path.mid(1))); }
    int requests_for(const QByteArray &path) const
    {
        int n = 0;
        for (const LoggedRequest &request : lemma_->requests())
            n += request.path == path;
        return n;
    }

    std::unique_ptr<FakeLemmaService> lemma_;
    std::unique_ptr<HttpClient> client_;
    std::unique_ptr<RecordingDownloads> downloads_;
    QList<Answer> answers_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TemporaryFolder> temp_;
};

void TestRecordingDownloads::init()
{
    lemma_ = std::make_unique<FakeLemmaService>();
    ServiceConfig config;
    config.lemma_service_base = lemma_->base();
    config.lemma_service_root = lemma_->root();
    config.extra_ca = {TestPki::instance().ca};
    client_ = std::make_unique<HttpClient>(config);
    downloads_ = std::make_unique<RecordingDownloads>(*client_, 5000);
    answers_.clear();
    connect(downloads_.get(), &RecordingDownloads::fetched, this, [this](const QUrl &asked, const QString &path) {
        answers_.append({asked, path, std::nullopt});
    });
    connect(downloads_.get(), &RecordingDownloads::failed, this,
            [this](const QUrl &asked, const RecordingFailure &failure) {
                answers_.append({asked, QString(), failure});
            });
    folder_ = std::make_unique<QTemporaryDir>();
    temp_ = std::make_unique<TemporaryFolder>(folder_->path());
}

void TestRecordingDownloads::cleanup()
{
    downloads_.reset();
    client_.reset();
    lemma_.reset();
    temp_.reset();
    folder_.reset();
}

Answer TestRecordingDownloads::fetch(const QString &path)
{
    const qsizetype before = answers_.size();
    downloads_->fetch(audio_url(path));
    // Never from within fetch(): the caller has connected by the time the answer comes.
    if (answers_.size() != before)
        return {QUrl(), QString(), RecordingFailure{Kind::NotSaved, 0, QStringLiteral("answered within fetch()")}};
    if (!wait_for_answers(before + 1))
        return {QUrl(), QString(), RecordingFailure{Kind::NotSaved, 0, QStringLiteral("no answer")}};
    return answers_.last();
}

void TestRecordingDownloads::failures_say_what_happened_and_leave_no_file_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("description_part");
    const QByteArray recording("ID3\x03\x00 velmora test recording", 27);
    HttpReply oversized = HttpReply::html(recording, 200, "audio/mpeg");
    oversized.filler_bytes = MAX_RECORDING_BYTES;
    QTest::newRow("over 16 MiB: too large") << oversized << Kind::TooLarge << "the answer is larger than 16 MiB";
    HttpReply cut = HttpReply::html(recording, 200, "audio/mpeg");
    cut.missing_bytes = 4096;
    QTest::newRow("the connection closes before the promised length: cut off") << cut << Kind::CutOff << "/audio/x.mp3";
    QTest::newRow("an empty body: not a recording")
        << HttpReply::html("", 200, "audio/mpeg") << Kind::NotARecording << "the answer has no body";
    QTest::newRow("a web page: not a recording")
        << HttpReply::html("<html>sign in</html>") << Kind::NotARecording << "unexpected content type";
    QTest::newRow("404: a server error with its status")
        << HttpReply::plain(404, "gone") << Kind::ServerError << "HTTP 404";
    QTest::newRow("a redirect down to http: refused")
        << HttpReply::redirect("http://127.0.0.1:9/x.mp3") << Kind::Refused << "unencrypted http";
    HttpReply closed;
    closed.close_without_reply = true;
    QTest::newRow("closed before any answer: no connection") << closed << Kind::NoConnection << "/audio/x.mp3";
}

void TestRecordingDownloads::failures_say_what_happened_and_leave_no_file()
{
    QFETCH(HttpReply, reply);
    QFETCH(Kind, kind);
    QFETCH(QString, description_part);
    lemma_->add_audio_reply(QStringLiteral("/audio/x.mp3"), reply);
    const Answer answer = fetch(QStringLiteral("/audio/x.mp3"));
    QVERIFY2(answer.failure, qPrintable(answer.path));
    QCOMPARE(answer.asked, audio_url(QStringLiteral("/audio/x.mp3")));
    QVERIFY2(answer.failure->kind == kind, qPrintable(answer.failure->description));
    QVERIFY2(answer.failure->description.contains(description_part), qPrintable(answer.failure->description));
    QCOMPARE(answer.failure->status, kind == Kind::ServerError ? 404 : 0);
    QCOMPARE(recordings_in(folder_->path()), QStringList());
    QCOMPARE(downloads_->files_kept(), 0);
}

void TestRecordingDownloads::a_folder_that_cannot_hold_the_recording_data()
{
    QTest::addColumn<QString>("mount_options");
    QTest::addColumn<bool>("filled");  // filled to the last byte before the download
    QTest::addColumn<qint64>("recording_bytes");
    QTest::addColumn<QString>("description_part");
    QTest::addColumn<bool>("short_write");  // the write that failed was taken in part
    // The first write is refused.
    QTest::newRow("a full folder") << "size=64k" << true << qint64(4096) << "No space left on device" << false;
    // The folder takes the part of a write that reaches its 64 KiB and refuses the rest: the
    // body's first 3 bytes come apart from the rest, so no write ends at the folder's end.
    QTest::newRow("a folder that fills up during the download: a short write")
        << "size=64k" << false << qint64(1024 * 1024) << "No space left on device" << true;
    QTest::newRow("a read-only folder") << "ro,size=64k" << false << qint64(4096) << "Read-only file system" << false;
}

void TestRecordingDownloads::a_folder_that_cannot_hold_the_recording()
{
    QFETCH(QString, mount_options);
    QFETCH(bool, filled);
    QFETCH(qint64, recording_bytes);
    QFETCH(QString, description_part);
    QFETCH(bool, short_write);
    if (const QString problem = why_no_mounts(); !problem.isEmpty()) {
        if (qgetenv("CI") == "true")
            QFAIL(qPrintable(problem + QStringLiteral(" (CI=true: this must run)")));
        QSKIP(qPrintable(problem));
    }
    const QString small = folder_->filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(small));
    const QString mounted = mount_tmpfs(small, mount_options);
    QVERIFY2(mounted.isEmpty(), qPrintable(mounted));
    auto unmount_after = qScopeGuard([&] { unmount(small); });
    if (filled)
        fill(small);
    const TemporaryFolder temp(small);

    HttpReply reply = HttpReply::html("ID3", 200, "audio/mpeg");
    reply.filler_bytes = recording_bytes - 3;
    lemma_->add_audio_reply(QStringLiteral("/audio/big.mp3"), reply);
    const Answer answer = fetch(QStringLiteral("/audio/big.mp3"));
    QVERIFY2(answer.failure, qPrintable(QStringLiteral("fetched: %1 bytes").arg(QFileInfo(answer.path).size())));
    QVERIFY2(answer.failure->kind == Kind::NotSaved, qPrintable(answer.failure->description));
    QVERIFY2(answer.failure->description.contains(description_part), qPrintable(answer.failure->description));
    if (short_write) {
        const QRegularExpressionMatch written = QRegularExpression(
                                                    QStringLiteral("\\((\\d+) of (\\d+) bytes written\\)"))
                                                    .match(answer.failure->description);
        QVERIFY2(written.hasMatch(), qPrintable(answer.failure->description));
        QVERIFY2(written.captured(1).toLongLong() > 0
                     && written.captured(1).toLongLong() < written.captured(2).toLongLong(),
                 qPrintable(answer.failure->description));
    }
    // No part of it is left to fill the folder further.
    QCOMPARE(recordings_in(small), QStringList());

    // Room again: the same recording is fetched whole.
    QFile::remove(QDir(small).filePath(QStringLiteral("filler")));
    unmount_after.dismiss();
    unmount(small);
    const Answer again = fetch(QStringLiteral("/audio/big.mp3"));
    QVERIFY2(!again.failure, qPrintable(again.failure ? again.failure->description : QString()));
    QCOMPARE(QFileInfo(again.path).size(), recording_bytes);
    QVERIFY(file_bytes(again.path).startsWith("ID3"));
}

void TestRecordingDownloads::one_download_and_one_file_per_recording()
{
    const QByteArray recording("ID3 one");
    lemma_->add_audio(QStringLiteral("/audio/one.mp3"), recording, 200, 300);
    lemma_->add_audio(QStringLiteral("/audio/two.mp3"), "ID3 two");
    // Twice while it is on its way, then once more when it is in.
    downloads_->fetch(audio_url(QStringLiteral("/audio/one.mp3")));
    downloads_->fetch(audio_url(QStringLiteral("/audio/one.mp3")));
    QVERIFY(wait_for_answers(2));
    const Answer third = fetch(QStringLiteral("/audio/one.mp3"));
    QCOMPARE(answers_.size(), 3);
    for (const Answer &answer : std::as_const(answers_)) {
        QVERIFY(!answer.failure);
        QCOMPARE(answer.asked, audio_url(QStringLiteral("/audio/one.mp3")));
        QCOMPARE(answer.path, third.path);
    }
    QCOMPARE(requests_for("/audio/one.mp3"), 1);
    QCOMPARE(file_bytes(third.path), recording);
    // The address as a page names it, over http on the service's host, is the same recording.
    QUrl plain = audio_url(QStringLiteral("/audio/one.mp3"));
    plain.setScheme(QStringLiteral("http"));
    downloads_->fetch(plain);
    QVERIFY(wait_for_answers(4));
    QCOMPARE(answers_.last().asked, plain);
    QCOMPARE(answers_.last().path, third.path);
    QCOMPARE(requests_for("/audio/one.mp3"), 1);
    // Another recording, another file.
    const Answer two = fetch(QStringLiteral("/audio/two.mp3"));
    QVERIFY(two.path != third.path);
    QCOMPARE(file_bytes(two.path), QByteArray("ID3 two"));
    QCOMPARE(recordings_in(folder_->path()).size(), 2);
    QCOMPARE(downloads_->files_kept(), 2);
}

void TestRecordingDownloads::a_failed_download_is_not_kept()
{
    lemma_->add_audio(QStringLiteral("/audio/one.mp3"), "gone", 503);
    const Answer failed = fetch(QStringLiteral("/audio/one.mp3"));
    QVERIFY(failed.failure);
    QCOMPARE(failed.failure->kind, Kind::ServerError);
    QCOMPARE(failed.failure->status, 503);
    // Asked again, it is asked of the server again, and this time it comes.
    lemma_->add_audio(QStringLiteral("/audio/one.mp3"), "ID3 one");
    const Answer fetched = fetch(QStringLiteral("/audio/one.mp3"));
    QVERIFY2(!fetched.failure, qPrintable(fetched.failure ? fetched.failure->description : QString()));
    QCOMPARE(file_bytes(fetched.path), QByteArray("ID3 one"));
    QCOMPARE(requests_for("/audio/one.mp3"), 2);
    QCOMPARE(recordings_in(folder_->path()), QStringList{QFileInfo(fetched.path).fileName()});
}

void TestRecordingDownloads::downloads_under_way_when_the_downloads_go_leave_no_file()
{
    // A recording dripped slowly: part of it is in the file when the downloads go.
    HttpReply slow = HttpReply::html(QByteArray(2000, 'a'), 200, "audio/mpeg");
    slow.drip_interval_ms = 5;
    lemma_->add_audio_reply(QStringLiteral("/audio/slow.mp3"), slow);
    downloads_->fetch(audio_url(QStringLiteral("/audio/slow.mp3")));
    QTRY_VERIFY_WITH_TIMEOUT(
        !recordings_in(folder_->path()).isEmpty()
            && QFileInfo(QDir(folder_->path()).filePath(recordings_in(folder_->path()).first())).size() > 0,
        PATIENCE_MS);
    downloads_.reset();
    QCOMPARE(recordings_in(folder_->path()), QStringList());
    QCOMPARE(answers_.size(), 0);
}

QTEST_GUILESS_MAIN(TestRecordingDownloads)
#include "tst_recording_downloads.moc"
