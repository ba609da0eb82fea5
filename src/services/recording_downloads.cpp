#include "services/recording_downloads.h"

#include "services/recording_url.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryFile>

#include <map>
#include <utility>
#include <variant>

namespace velmora::services {

RecordingFailure recording_failure_from(const HttpError &error, qint64 bytes_kept)
{
    using Kind = RecordingFailure::Kind;
    RecordingFailure failure{Kind::NotARecording, 0, error.description()};
    switch (error.kind()) {
    case HttpError::Kind::Transport:
        // Once part of the body is in, the connection was there: it broke off.
        failure.kind = bytes_kept > 0 ? Kind::CutOff : Kind::NoConnection;
        break;
    case HttpError::Kind::Timeout:
        failure.kind = Kind::TimedOut;
        break;
    case HttpError::Kind::Status:
        failure.kind = Kind::ServerError;
        failure.status = error.status();
        break;
    case HttpError::Kind::Redirects:
    case HttpError::Kind::UnsupportedUrl:
        failure.kind = Kind::Refused;
        break;
    case HttpError::Kind::TooLarge:
        failure.kind = Kind::TooLarge;
        break;
    case HttpError::Kind::Content:
        failure.kind = Kind::NotARecording;
        break;
    case HttpError::Kind::Sink:
        failure.kind = Kind::NotSaved;
        break;
    }
    return failure;
}

namespace {

// QTemporaryFile opens only for reading and writing through its buffer, which takes a write
// that the disk then refuses and reports it at some later flush. Unbuffered, every write
// reaches the file system at once and says how much it took.
class UnbufferedTemporaryFile : public QTemporaryFile {
public:
    using QTemporaryFile::QTemporaryFile;
    bool open_for_writing() { return QTemporaryFile::open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
};

// The body sink of one recording: its temporary file, every write checked. A write that the
// file takes only in part (a full disk, a file size limit) fails the download with what the
// file system said, and so does a close that fails.
class RecordingFile : public QIODevice {
public:
    explicit RecordingFile(const QString &folder)
        : folder_(QDir::toNativeSeparators(folder)), file_(QDir(folder).filePath(QStringLiteral("velmora-XXXXXX.mp3")))
    {
        file_.setAutoRemove(false);
    }
    ~RecordingFile() override { file_.close(); }

    // Makes the file; false, with errorString(), when the folder does not take it.
    bool make()
    {
        if (!file_.open_for_writing()) {
            setErrorString(
                QStringLiteral("cannot make a file for the recording in %1: %2").arg(folder_, file_.errorString()));
            return false;
        }
        // Qt makes the file without a name where the system can (O_TMPFILE) and names it when
        // asked. Named now: a file that cannot be named fails here, before anything is fetched.
        if (file_.fileName().isEmpty()) {
            setErrorString(QStringLiteral("cannot name the file for the recording in %1").arg(folder_));
            file_.remove();
            return false;
        }
        return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    QString path() const { return file_.fileName(); }
    qint64 written() const { return written_; }

    // Closes the file and checks that all of it is there; false, with errorString(), when not.
    bool finish()
    {
        QIODevice::close();
        file_.close();
        if (file_.error() != QFileDevice::NoError) {
            setErrorString(QStringLiteral("cannot close the recording's file %1: %2")
                               .arg(QDir::toNativeSeparators(path()), file_.errorString()));
            return false;
        }
        const qint64 size = QFileInfo(path()).size();
        if (size != written_) {
            setErrorString(QStringLiteral("the recording's file %1 holds %2 bytes of the %3 written")
                               .arg(QDir::toNativeSeparators(path()))
                               .arg(size)
                               .arg(written_));
            return false;
        }
        return true;
    }
    // Takes the file away: after a failure no part of a recording stays.
    void remove()
    {
        QIODevice::close();
        file_.close();
        file_.remove();
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 taken = file_.write(data, size);
        if (taken == size) {
            written_ += taken;
            return taken;
        }
        if (taken > 0) {
            written_ += taken;
            // Qt says nothing of a write taken in part; the rest says why.
            file_.write(data + taken, size - taken);
        }
        setErrorString(QStringLiteral("cannot write the recording to %1: %2 (%3 of %4 bytes written)")
                           .arg(QDir::toNativeSeparators(path()), file_.errorString())
                           .arg(std::max<qint64>(taken, 0))
                           .arg(size));
        return -1;
    }

private:
    QString folder_;
    UnbufferedTemporaryFile file_;
    qint64 written_ = 0;
};

}  // namespace

HttpRequest recording_request(const QUrl &url, int timeout_ms, QIODevice *sink)
{
    HttpRequest request;
    request.url = url;
    request.timeout_ms = timeout_ms;
    request.max_body_bytes = MAX_RECORDING_BYTES;
    request.accepted_types = {"audio/*", "application/octet-stream"};
    request.body_sink = sink;
    return request;
}

// One recording on its way: its file, its request and the asks it answers.
class RecordingDownloads::Download {
public:
    explicit Download(const QString &folder) : file(folder) { }
    RecordingFile file;
    HttpJobPtr job;        // after `file`: the job goes first, while its sink is still there
    QList<QUrl> asked_as;  // one per fetch() call waiting
};

RecordingDownloads::RecordingDownloads(HttpClient &client, int timeout_ms, QObject *parent)
    : QObject(parent), client_(client), timeout_ms_(timeout_ms)
{ }

RecordingDownloads::~RecordingDownloads()
{
    // The requests under way go, and the files they were writing with them.
    for (auto &[url, download] : running_) {
        download->job.reset();
        download->file.remove();
    }
}

void RecordingDownloads::fetch(const QUrl &audio_url)
{
    const std::variant<QUrl, HttpError> fetch_url = recording_fetch_url(audio_url, client_.config().lemma_service_root);
    if (const auto *refused = std::get_if<HttpError>(&fetch_url)) {
        fail_later(audio_url, recording_failure_from(*refused, 0));
        return;
    }
    const QUrl &url = std::get<QUrl>(fetch_url);
    if (const auto kept = kept_.constFind(url); kept != kept_.cend()) {
        // The same recording again plays the same file, unless it has gone (a cleaner of
        // the temporary folder, the user) or changed.
        const QFileInfo file(kept->path);
        if (file.isFile() && file.size() == kept->size) {
            answer_later(audio_url, kept->path);
            return;
        }
        kept_.erase(kept);
    }
    if (const auto running = running_.find(url); running != running_.end()) {
        running->second->asked_as.append(audio_url);
        return;
    }
    start_download(url, audio_url);
}

void RecordingDownloads::start_download(const QUrl &fetch_url, const QUrl &audio_url)
{
    // The folder as the system has it now, at each download. Qt gives none when the one the
    // system names is not there; the file must then not go to the working folder instead.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty()) {
        fail_later(audio_url,
                   {RecordingFailure::Kind::NotSaved, 0,
                    QStringLiteral("cannot make a file for the recording: the temporary folder "
                                   "that the system names is not there")});
        return;
    }
    auto download = std::make_unique<Download>(folder);
    if (!download->file.make()) {
        fail_later(audio_url, {RecordingFailure::Kind::NotSaved, 0, download->file.errorString()});
        return;
    }
    download->asked_as.append(audio_url);
    // A cookie jar for this download alone: its redirects keep what it sets, and no lookup
    // sends or receives a recording server's cookie, nor the recording a lookup's.
    download->job = client_.start(recording_request(fetch_url, timeout_ms_, &download->file),
                                  std::make_shared<HttpSession>());
    connect(download->job.get(), &HttpJob::finished, this, [this, fetch_url] { finish_download(fetch_url); });
    running_.emplace(fetch_url, std::move(download));
}

void RecordingDownloads::finish_download(const QUrl &fetch_url)
{
    const auto it = running_.find(fetch_url);
    if (it == running_.end())
        return;
    const std::unique_ptr<Download> download = std::move(it->second);
    running_.erase(it);

    std::optional<RecordingFailure> failure;
    if (const std::optional<HttpError> &error = download->job->error())
        failure = recording_failure_from(*error, download->file.written());
    else if (!download->file.finish())
        failure = RecordingFailure{RecordingFailure::Kind::NotSaved, 0, download->file.errorString()};
    else if (download->file.written() == 0)
        // An empty file is no recording, whatever the answer's type says.
        failure = RecordingFailure{RecordingFailure::Kind::NotARecording, 0,
                                   QStringLiteral("the recording is empty: 0 bytes (%1)")
                                       .arg(download->job->response().final_url.toDisplayString())};

    if (failure) {
        download->file.remove();
        for (const QUrl &asked : std::as_const(download->asked_as))
            emit failed(asked, *failure);
        return;
    }
    const QString path = download->file.path();
    kept_.insert(fetch_url, KeptFile{path, download->file.written()});
    for (const QUrl &asked : std::as_const(download->asked_as))
        emit fetched(asked, path);
}

void RecordingDownloads::answer_later(const QUrl &audio_url, const QString &path)
{
    QMetaObject::invokeMethod(
        this, [this, audio_url, path] { emit fetched(audio_url, path); }, Qt::QueuedConnection);
}

void RecordingDownloads::fail_later(const QUrl &audio_url, const RecordingFailure &failure)
{
    QMetaObject::invokeMethod(
        this, [this, audio_url, failure] { emit failed(audio_url, failure); }, Qt::QueuedConnection);
}

}  // namespace velmora::services
