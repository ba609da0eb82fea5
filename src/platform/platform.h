#pragma once
// What differs between the systems the program can be built for, in one place: the rest of the
// program calls these and includes no system header of its own. Most of it is written once,
// with Qt and the C++ standard library; where a system's own interface is needed, CMake picks
// the file for the system (termination_signals_posix.cpp). docs/porting.md says what a
// Windows or macOS build must give each of these.
//
// The library sits below the core and links Qt Core only, so every folder may use it.

#include <QByteArrayView>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>

class QProcess;
class QSocketNotifier;

namespace velmora::platform {

// ---- Termination signals

// The requests to end the program that the system sends it (SIGTERM, SIGINT, SIGHUP on POSIX
// systems: a log-out, Ctrl+C, a closed terminal) reach the event loop as received(), so the
// program ends the ordinary way. The handlers are the process's while the object lives. A
// SIGHUP or SIGINT that the program was started with ignored (nohup, a shell's background
// job) stays ignored.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Throws std::runtime_error with the system's reason when the handlers cannot be set up.
    // One instance per process at a time.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;  // the previous handlers return

signals:
    // The system's number of the signal, for diagnostics.
    void received(int signal_number);

private:
    void read_signal();
    void restore(std::size_t installed);

    QSocketNotifier *notifier_ = nullptr;
};

// ---- Files

// Puts `bytes` in `path`'s place in one step: they are written into a new file beside it,
// readable and writable by the owner alone, which then replaces `path`. Whatever is at `path`
// (a file, a symlink) is replaced, never followed or written through, and a failed write
// leaves it as it was. An existing file that is not writable for us is left too. The error's
// description when it fails.
std::optional<QString> replace_file(const QString &path, QByteArrayView bytes);

// A file mapped read-only into memory, at most `max_bytes` long. Reading it costs no heap; the
// pages read stay in the process's resident memory until release_pages().
class MappedFile {
public:
    // The file, or why it is refused: it cannot be read, is empty, is larger than
    // `max_bytes` ("is larger than N MiB"), or cannot be mapped.
    static std::variant<MappedFile, QString> open(const QString &path, qint64 max_bytes);

    MappedFile(MappedFile &&other) noexcept;
    MappedFile &operator=(MappedFile &&other) noexcept;
    ~MappedFile();

    std::string_view bytes() const { return {data_, size_}; }
    // Gives the pages read so far back to the system (they come again from the page cache
    // when touched), by mapping the file anew: bytes() may then be elsewhere. False, and the
    // file unmapped (bytes() empty), when it cannot be mapped again.
    bool release_pages();

private:
    MappedFile() = default;
    bool map();

    std::unique_ptr<QFile> file_;
    const char *data_ = nullptr;
    std::size_t size_ = 0;
};

// The folders that may hold the system's Hunspell dictionaries, in the order to try them.
QStringList hunspell_dictionary_dirs();

// ---- Memory

// A block of `bytes` aligned to `alignment` (a power of two, at most 1 GiB), offered to the
// system for huge pages where it has them; throws std::bad_alloc. Given back with
// free_aligned and the same `alignment`.
void *allocate_aligned(std::size_t bytes, std::size_t alignment);
void free_aligned(void *block, std::size_t alignment) noexcept;

// Gives the heap's free memory back to the system where the allocator keeps it (glibc keeps
// what a thread freed in that thread's arena); nothing elsewhere.
void release_free_heap() noexcept;

// Makes the allocator keep one arena for all threads where it would give each thread its own
// (glibc); nothing elsewhere. Called before any thread exists.
void bound_heap_arenas() noexcept;

// ---- The crash report

// The call trace of the calling thread, outermost call first, one line a frame: the
// function's name (or its address), and its file and line where they are known.
QStringList call_trace();

// The type of the exception being handled, as the code names it; "unknown" when there is
// none or it cannot be told.
QString current_exception_type();

// ---- The desktop's player

// A player started on a file, as a watched process: started() once it runs; failed() once
// if it cannot be started, crashes or ends with a status other than 0 (xdg-open's way of
// saying that no application opens the file's type). Give it its connections, then start().
// It deletes itself once the player has ended (or could not start). A player still running
// when its parent goes is ended with it.
class DesktopPlayer : public QObject {
    Q_OBJECT
public:
    struct Failure {
        QString player;        // the program that was started, as a dialog may name it
        bool started = false;  // false: it could not be started at all
        int exit_code = 0;     // when it started
    };

    DesktopPlayer(const QString &file, QObject *parent);
    ~DesktopPlayer() override;
    // The program that opens a file with the application the desktop has for its type.
    static QString program();
    void start();

signals:
    void started();
    void failed(const velmora::platform::DesktopPlayer::Failure &failure);

private:
    QString file_;
    QProcess *process_ = nullptr;
};

}  // namespace velmora::platform
