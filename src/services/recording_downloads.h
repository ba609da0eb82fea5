#pragma once
// The recordings of the lemma service's words, fetched into files for the desktop's player.
// One file per recording in a run: a recording asked for again is answered with the file
// already fetched (while it is still there), and a second ask while it is on its way waits
// for the same download. Each file is a new ".mp3" in the system's temporary folder, made
// before the body arrives, written as the body comes in (every write checked, and the close),
// and left there for the player: nothing fetched is deleted, and nothing is read again in a
// later run. A download that fails removes its file, so no part of a recording is left.
//
// Failures are facts (RecordingFailure): what happened, and the HTTP client's or the file's
// own description; the window words them.

#include "services/http_client.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <map>
#include <memory>

namespace velmora::services {

struct RecordingFailure {
    enum class Kind {
        Refused,        // an address that is not fetched: plain http elsewhere, a redirect down
                        // to http or to no usable address, too many redirects
        NoConnection,   // no connection to the recording's server (network, TLS)
        TimedOut,       // no connection, head or next part of the body in time
        ServerError,    // an answer with status 400-599
        TooLarge,       // a body over MAX_RECORDING_BYTES
        NotARecording,  // an answer that is no recording: another type, not 2xx, empty, or
                        // not decompressible
        CutOff,         // the connection failed after part of the recording had come
        NotSaved,       // the file could not be made or written: a full or read-only
                        // folder, a short write, a failed close
    };
    Kind kind = Kind::NotARecording;
    int status = 0;       // for ServerError
    QString description;  // English: the HTTP client's or the file system's words
    bool operator==(const RecordingFailure &) const = default;
};

// The request for a recording at `url` (already made safe by recording_fetch_url): its
// time-out, at most MAX_RECORDING_BYTES, of an audio type; its body written to `sink`, or kept
// in the response without one.
HttpRequest recording_request(const QUrl &url, int timeout_ms, QIODevice *sink = nullptr);

// The failure behind a request that failed after `bytes_kept` bytes of the body had been
// written to the recording's file.
RecordingFailure recording_failure_from(const HttpError &error, qint64 bytes_kept);

class RecordingDownloads : public QObject {
    Q_OBJECT
public:
    // Every recording's request goes through `client` with `timeout_ms` for connecting and
    // each wait for data.
    RecordingDownloads(HttpClient &client, int timeout_ms, QObject *parent = nullptr);
    ~RecordingDownloads() override;

    // Asks for the recording at `audio_url` (as the lemma service's page names it). Answers
    // exactly once per call, always from the event loop: `fetched` with the file, or
    // `failed`; both carry `audio_url` as given here.
    void fetch(const QUrl &audio_url);

    // The files fetched in this run, by address fetched from (for tests and diagnostics).
    qsizetype files_kept() const { return kept_.size(); }

signals:
    void fetched(const QUrl &audio_url, const QString &path);
    void failed(const QUrl &audio_url, const velmora::services::RecordingFailure &failure);

private:
    class Download;
    struct KeptFile {
        QString path;
        qint64 size = 0;
    };
    void start_download(const QUrl &fetch_url, const QUrl &audio_url);
    void finish_download(const QUrl &fetch_url);
    void answer_later(const QUrl &audio_url, const QString &path);
    void fail_later(const QUrl &audio_url, const RecordingFailure &failure);

    HttpClient &client_;
    int timeout_ms_;
    QHash<QUrl, KeptFile> kept_;                         // fetched in this run
    std::map<QUrl, std::unique_ptr<Download>> running_;  // on their way
};

}  // namespace velmora::services
