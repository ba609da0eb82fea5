// What differs between systems, on this one: a file replaced in one step (never through a
// symlink), a mapped file and its pages given back, aligned blocks, the termination signals'
// handlers (which keep a SIGHUP or SIGINT ignored at start ignored and give the earlier
// handlers back), and the desktop's player through a stand-in xdg-open on PATH.

#include "patience.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>

using velmora::platform::DesktopPlayer;
using velmora::platform::MappedFile;
using velmora::platform::TerminationSignals;
using velmora::testing::PATIENCE_MS;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(DesktopPlayer::Failure)

namespace {

bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The resident kilobytes of the mapping that holds `address`, from /proc/self/smaps; -1 when
// it cannot be told.
qint64 resident_kib_at(const void *address)
{
    QFile smaps(u"/proc/self/smaps"_s);
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    const auto where = quintptr(address);
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        bool ok_from = false;
        bool ok_to = false;
        // A mapping's first line: "from-to perms offset device inode path", in hex.
        const quintptr from = dash > 0 && space > dash ? line.left(dash).toULongLong(&ok_from, 16) : 0;
        const quintptr to = ok_from ? line.mid(dash + 1, space - dash - 1).toULongLong(&ok_to, 16) : 0;
        if (ok_from && ok_to)
            inside = from <= where && where < to;
        else if (inside && line.startsWith("Rss:")) {
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// A stand-in "xdg-open" first on PATH that writes its arguments to a log and exits with
// `exit_code`; or, for a negative one, no xdg-open on PATH at all.
class StandInPlayer {
public:
    explicit StandInPlayer(int exit_code)
    {
        old_path_ = qgetenv("PATH");
        log_ = dir_.filePath(u"played.log"_s);
        if (exit_code >= 0) {
            QFile script(dir_.filePath(u"xdg-open"_s));
            script.open(QIODevice::WriteOnly);
            script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log_.toUtf8() + "'\nexit "
                         + QByteArray::number(exit_code) + "\n");
            script.close();
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv("PATH", dir_.path().toUtf8() + ':' + old_path_);
        } else {
            qputenv("PATH", dir_.path().toUtf8());
        }
    }
    ~StandInPlayer() { qputenv("PATH", old_path_); }
    QStringList arguments() const
    {
        return QString::fromUtf8(file_bytes(log_)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir dir_;
    QString log_;
    QByteArray old_path_;
};

int handler_calls = 0;
void count_call(int) { ++handler_calls; }

}  // namespace

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void replace_file_puts_new_bytes_in_place_data();
    void replace_file_puts_new_bytes_in_place();
    void replace_file_that_fails_leaves_what_was_there();

    void mapped_file_refuses_what_it_cannot_hold_data();
    void mapped_file_refuses_what_it_cannot_hold();
    void mapped_file_gives_its_pages_back_and_keeps_its_bytes();

    void aligned_blocks_are_aligned_data();
    void aligned_blocks_are_aligned();

    void termination_signals_reach_the_loop_and_give_the_old_handlers_back();
    void termination_signals_leave_a_signal_ignored_at_start_ignored_data();
    void termination_signals_leave_a_signal_ignored_at_start_ignored();
    void termination_signals_are_handled_once_per_process();

    void desktop_player_reports_how_it_ended_data();
    void desktop_player_reports_how_it_ended();
};

void TestPlatform::replace_file_puts_new_bytes_in_place_data()
{
    QTest::addColumn<QString>("before");  // what is in the file's place
    QTest::newRow("nothing: the file is made") << u"nothing"_s;
    QTest::newRow("a file readable by all: replaced by an owner-only one") << u"file"_s;
    QTest::newRow("a symlink to another file: the link is replaced, its target untouched") << u"symlink"_s;
    QTest::newRow("a symlink to nothing: nothing is made where it points") << u"dangling"_s;
}

void TestPlatform::replace_file_puts_new_bytes_in_place()
{
    QFETCH(QString, before);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"report.log"_s);
    const QString target = dir.filePath(u"precious.txt"_s);
    if (before == u"file") {
        QVERIFY(write_file(path, "an earlier report\n"));
        QVERIFY(QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    } else if (before == u"symlink") {
        QVERIFY(write_file(target, "someone else's file\n"));
        QVERIFY(QFile::link(target, path));
    } else if (before == u"dangling") {
        QVERIFY(QFile::link(target, path));
    }

    const std::optional<QString> error = velmora::platform::replace_file(path, "звіт\n");
    QVERIFY2(!error, qPrintable(error.value_or(QString())));

    const QFileInfo replaced(path);
    QVERIFY(!replaced.isSymLink());
    QCOMPARE(file_bytes(path), "звіт\n"_ba);
    QCOMPARE(replaced.permissions()
                 & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::Permissions());
    if (before == u"symlink")
        QCOMPARE(file_bytes(target), "someone else's file\n"_ba);
    if (before == u"dangling")
        QVERIFY(!QFileInfo::exists(target));
    // Nothing is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
             before == u"symlink" ? 2 : 1);
}

void TestPlatform::replace_file_that_fails_leaves_what_was_there()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder in the file's place cannot be replaced by a file (root included).
    const QString path = dir.filePath(u"report.log"_s);
    QVERIFY(QDir(dir.path()).mkdir(u"report.log"_s));
    QVERIFY(write_file(path + u"/inside"_s, "kept"));
    const std::optional<QString> error = velmora::platform::replace_file(path, "new");
    QVERIFY(error);
    QVERIFY2(error->contains(path), qPrintable(*error));
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(file_bytes(path + u"/inside"_s), "kept"_ba);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{u"report.log"_s});

    // A folder that does not exist: nothing is made.
    const QString nowhere = dir.filePath(u"no-such-folder/report.log"_s);
    QVERIFY(velmora::platform::replace_file(nowhere, "new"));
    QVERIFY(!QFileInfo::exists(dir.filePath(u"no-such-folder"_s)));
}

void TestPlatform::mapped_file_refuses_what_it_cannot_hold_data()
{
    QTest::addColumn<qint64>("size");  // of the file the test makes; -1: none
    QTest::addColumn<qint64>("max_bytes");
    QTest::addColumn<QString>("refusal");  // empty: it is mapped
    QTest::newRow("no file") << qint64(-1) << qint64(1 << 20) << u"cannot be read"_s;
    QTest::newRow("empty") << qint64(0) << qint64(1 << 20) << u"is empty"_s;
    QTest::newRow("exactly the limit") << qint64(1 << 20) << qint64(1 << 20) << QString();
    QTest::newRow("a byte over the limit") << qint64((1 << 20) + 1) << qint64(1 << 20) << u"is larger than 1 MiB"_s;
    // Sparse: the file takes no room on the disk, and a refusal reads none of it.
    QTest::newRow("3 GiB over a 64 MiB limit") << (qint64(3) << 30) << (qint64(64) << 20) << u"is larger than 64 MiB"_s;
}

void TestPlatform::mapped_file_refuses_what_it_cannot_hold()
{
    QFETCH(qint64, size);
    QFETCH(qint64, max_bytes);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"words.dic"_s);
    if (size >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
        if (size > 0) {
            QVERIFY(file.seek(size - 1));
            QVERIFY(file.putChar('\n'));
        }
    }
    auto opened = MappedFile::open(path, max_bytes);
    if (refusal.isEmpty()) {
        const QString *refused = std::get_if<QString>(&opened);
        QVERIFY2(!refused, qPrintable(refused ? *refused : QString()));
        const std::string_view bytes = std::get<MappedFile>(opened).bytes();
        QCOMPARE(qint64(bytes.size()), size);
        QCOMPARE(bytes.back(), '\n');
    } else {
        QVERIFY(std::holds_alternative<QString>(opened));
        QVERIFY2(std::get<QString>(opened).startsWith(refusal), qPrintable(std::get<QString>(opened)));
    }
}

void TestPlatform::mapped_file_gives_its_pages_back_and_keeps_its_bytes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"words.dic"_s);
    QByteArray content;
    for (int i = 0; content.size() < (8 << 20); ++i)
        content += "слово" + QByteArray::number(i) + "/AB\n";
    QVERIFY(write_file(path, content));
    auto opened = MappedFile::open(path, 64 << 20);
    QVERIFY(std::holds_alternative<MappedFile>(opened));
    MappedFile mapped = std::move(std::get<MappedFile>(opened));
    // Read it all, as the word list does when it opens.
    QCOMPARE(QByteArray(mapped.bytes().data(), qsizetype(mapped.bytes().size())), content);
    const qint64 read_kib = resident_kib_at(mapped.bytes().data());
    if (read_kib < 0)
        QSKIP("no /proc/self/smaps to read the mapping's resident size from");
    QVERIFY2(read_kib > 7 * 1024, qPrintable(QString::number(read_kib)));

    QVERIFY(mapped.release_pages());
    const qint64 released_kib = resident_kib_at(mapped.bytes().data());
    QVERIFY2(released_kib >= 0 && released_kib < 1024, qPrintable(QString::number(released_kib)));
    // Still the same bytes, read again from the page cache.
    QCOMPARE(QByteArray(mapped.bytes().data(), qsizetype(mapped.bytes().size())), content);
}

void TestPlatform::aligned_blocks_are_aligned_data()
{
    QTest::addColumn<qulonglong>("bytes");
    QTest::addColumn<qulonglong>("alignment");
    QTest::newRow("a multiple of the alignment") << qulonglong(8 << 20) << qulonglong(2 << 20);
    QTest::newRow("not a multiple of it") << qulonglong((8 << 20) + 24) << qulonglong(2 << 20);
    QTest::newRow("smaller than it") << qulonglong(100) << qulonglong(4096);
}

void TestPlatform::aligned_blocks_are_aligned()
{
    QFETCH(qulonglong, bytes);
    QFETCH(qulonglong, alignment);
    void *block = velmora::platform::allocate_aligned(bytes, alignment);
    QVERIFY(block);
    QCOMPARE(quintptr(block) % alignment, quintptr(0));
    // All of it is ours to write (the sanitizers would see a write past its end).
    std::memset(block, 0x5A, bytes);
    QCOMPARE(static_cast<unsigned char *>(block)[bytes - 1], 0x5A);
    velmora::platform::free_aligned(block, alignment);
}

void TestPlatform::termination_signals_reach_the_loop_and_give_the_old_handlers_back()
{
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        const auto before = std::signal(number, &count_call);
        handler_calls = 0;
        {
            TerminationSignals handlers;
            QSignalSpy received(&handlers, &TerminationSignals::received);
            std::raise(number);
            QVERIFY(received.wait(PATIENCE_MS));
            QCOMPARE(received.size(), 1);
            QCOMPARE(received.at(0).at(0).toInt(), number);
            QCOMPARE(handler_calls, 0);
        }
        std::raise(number);
        QCOMPARE(handler_calls, 1);
        std::signal(number, before);
    }
}

void TestPlatform::termination_signals_leave_a_signal_ignored_at_start_ignored_data()
{
    QTest::addColumn<int>("signal_number");
    QTest::newRow("SIGHUP, as nohup starts a program") << SIGHUP;
    QTest::newRow("SIGINT, as a shell starts a background job") << SIGINT;
}

void TestPlatform::termination_signals_leave_a_signal_ignored_at_start_ignored()
{
    QFETCH(int, signal_number);
    const auto before = std::signal(signal_number, SIG_IGN);
    {
        TerminationSignals handlers;
        QSignalSpy received(&handlers, &TerminationSignals::received);
        // Ignored, it is neither received nor the end of the test; the SIGTERM after it is
        // received, and alone.
        std::raise(signal_number);
        std::raise(SIGTERM);
        QVERIFY(received.wait(PATIENCE_MS));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toInt(), SIGTERM);
    }
    QVERIFY(std::signal(signal_number, before) == SIG_IGN);
}

void TestPlatform::termination_signals_are_handled_once_per_process()
{
    TerminationSignals first;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, TerminationSignals());
    // The refused second one took nothing from the first.
    QSignalSpy received(&first, &TerminationSignals::received);
    std::raise(SIGTERM);
    QVERIFY(received.wait(PATIENCE_MS));
    QCOMPARE(received.at(0).at(0).toInt(), SIGTERM);
}

void TestPlatform::desktop_player_reports_how_it_ended_data()
{
    QTest::addColumn<int>("exit_code");  // of the stand-in; -1: no xdg-open on PATH
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("fails");
    QTest::newRow("the player opens the file") << 0 << true << false;
    QTest::newRow("no application for the type: xdg-open exits with 3") << 3 << true << true;
    QTest::newRow("no xdg-open at all") << -1 << false << true;
}

void TestPlatform::desktop_player_reports_how_it_ended()
{
    QFETCH(int, exit_code);
    QFETCH(bool, started);
    QFETCH(bool, fails);
    const StandInPlayer stand_in(exit_code);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"книга 1.mp3"_s);
    QVERIFY(write_file(file, "ID3"));

    QObject owner;
    auto *player = new DesktopPlayer(file, &owner);
    QSignalSpy started_spy(player, &DesktopPlayer::started);
    QSignalSpy failed_spy(player, &DesktopPlayer::failed);
    QSignalSpy destroyed_spy(player, &QObject::destroyed);
    player->start();
    // It ends by deleting itself, whatever happened.
    QVERIFY(destroyed_spy.wait(PATIENCE_MS));
    QCOMPARE(started_spy.size(), started ? 1 : 0);
    QCOMPARE(failed_spy.size(), fails ? 1 : 0);
    if (fails) {
        const auto failure = failed_spy.at(0).at(0).value<DesktopPlayer::Failure>();
        QCOMPARE(failure.player, u"xdg-open"_s);
        QCOMPARE(failure.started, started);
        QCOMPARE(failure.exit_code, started ? exit_code : 0);
    }
    // The file is its one argument, spaces and all.
    QCOMPARE(stand_in.arguments(), started ? QStringList{file} : QStringList{});
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestPlatform test;
    // The tests raise termination signals for the handlers under test; Qt Test's crash handler
    // would take them over.
    QStringList arguments = QCoreApplication::arguments();
    arguments << u"-nocrashhandler"_s;
    return QTest::qExec(&test, arguments);
}
#include "tst_platform.moc"
