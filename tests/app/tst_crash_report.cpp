// The crash report: in-process for the report and its limits, and through the program
// itself (a test build that fails during start-up on request) for the log and the dialog.

#include "app/crash_report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using namespace velmora::app;

namespace {

// A log that cannot be opened and an empty one both give an empty string, so callers check the
// content.
QString read_log(const QString &dir)
{
    QFile file(dir + QLatin1Char('/') + QString::fromLatin1(CRASH_LOG_NAME));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

struct Run {
    int exit_code = 0;
    QString out;
    QString err;
};

// Runs the test program in `working_dir`, which is where its crash log lands. The child inherits
// this process's environment; the offscreen platform lets it open windows without a display, and
// the variables in `env` are inserted last, so they win.
Run run_program(const QString &working_dir, const QList<std::pair<QString, QString>> &env)
{
    QProcess process;
    process.setProgram(QStringLiteral(VELMORA_CRASHTEST_PROGRAM));
    process.setWorkingDirectory(working_dir);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const auto &[name, value] : env)
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.start();
    // A child that hangs is killed after a minute, then waited for again so that the process has
    // ended before its output is read.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString dialog_text(const QString &out)
{
    const qsizetype begin = out.indexOf(QStringLiteral("DIALOG-BEGIN\n"));
    const qsizetype end = out.indexOf(QStringLiteral("\nDIALOG-END"));
    if (begin < 0 || end < 0)
        return QString();
    // 13 is the length of "DIALOG-BEGIN" plus its newline. With begin at 0 and the end marker at
    // 20, this takes 7 characters from position 13: the title, a newline and the message.
    return out.mid(begin + 13, end - begin - 13);
}

}  // namespace

class TestCrashReport : public QObject {
    Q_OBJECT
private slots:
    void report_holds_trace_then_kind_and_message();
    void nested_failure_reports_the_first_failure_first();
    void long_report_goes_whole_to_log_and_first_2000_characters_to_dialog();

    void startup_failure_writes_log_and_shows_dialog();
    void second_crash_replaces_the_log();
    void run_without_crash_leaves_the_log_untouched();
    void unwritable_log_still_shows_dialog();
    void no_dialog_falls_back_to_standard_output();
    void the_log_replaces_a_symlink_and_is_owner_only_data();
    void the_log_replaces_a_symlink_and_is_owner_only();
};

void TestCrashReport::report_holds_trace_then_kind_and_message()
{
    const auto error = std::make_exception_ptr(std::runtime_error("кни́га: ошибка"));
    // The trace is passed in as plain names, so the layout can be tested without a real call
    // stack.
    const QString report = crash_report_text(error, {QStringLiteral("main"), QStringLiteral("build_window")});
    const QStringList lines = report.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lines.indexOf(QStringLiteral("  main")) >= 0);
    QVERIFY(lines.indexOf(QStringLiteral("  main")) < lines.indexOf(QStringLiteral("  build_window")));
    QCOMPARE(lines.last(), QStringLiteral("std::runtime_error: кни́га: ошибка"));
}

void TestCrashReport::nested_failure_reports_the_first_failure_first()
{
    std::exception_ptr error;
    try {
        try {
            throw std::logic_error("first");
        } catch (...) {
            std::throw_with_nested(std::runtime_error("second"));
        }
    } catch (...) {
        error = std::current_exception();
    }
    const QString report = crash_report_text(error, {});
    const qsizetype first = report.indexOf(QStringLiteral("std::logic_error: first"));
    // throw_with_nested throws a type derived from runtime_error whose name the standard leaves
    // open, so only the message is searched for.
    const qsizetype second = report.indexOf(QStringLiteral(": second"));
    QVERIFY2(first >= 0 && second > first, qPrintable(report));
}

void TestCrashReport::long_report_goes_whole_to_log_and_first_2000_characters_to_dialog()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString old_dir = QDir::currentPath();
    // excepthook writes the log to the current directory, so the test moves into the temporary one
    // for the call.
    QDir::setCurrent(dir.path());

    QString shown_title, shown_message;
    set_crash_dialog([&](const QString &title, const QString &message) {
        shown_title = title;
        shown_message = message;
        return true;
    });
    // Astral characters count as one character each.
    const QString message = QString(4990, QLatin1Char('x')) + QStringLiteral("😀😀");
    const auto error = std::make_exception_ptr(std::runtime_error(message.toStdString()));
    excepthook(error, {QStringLiteral("main")});
    // The installed dialog holds references to this function's locals and must not outlive them.
    // It is removed, and the directory restored, before the checks, because a failing check
    // returns at once.
    set_crash_dialog({});
    QDir::setCurrent(old_dir);

    const QString log = read_log(dir.path());
    QCOMPARE(log, crash_report_text(error, {QStringLiteral("main")}));
    QVERIFY(log.contains(message));
    QCOMPARE(shown_title, QStringLiteral("アプリエラー"));
    // left() counts UTF-16 units, but the two astral characters come after 4990 x's, so within the
    // first 2000 both ways of counting agree.
    QCOMPARE(shown_message, log.left(2000));
}

void TestCrashReport::startup_failure_writes_log_and_shows_dialog()
{
    QTemporaryDir dir;
    const Run run = run_program(dir.path(), {{QStringLiteral("VELMORA_TEST_STARTUP_FAILURE"), QStringLiteral("5000")}});
    QVERIFY2(run.exit_code != 0, qPrintable(run.err));

    const QString log = read_log(dir.path());
    const QStringList lines = log.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(!lines.isEmpty(), qPrintable(run.err));
    QVERIFY(lines.last().startsWith(QStringLiteral("std::runtime_error: 起動に失敗（テスト）книга ")));
    // The hook pads its message to exactly 5000 characters and the prefix has 20, so the last line
    // must have 5020: nothing was cut from the log.
    QCOMPARE(lines.last().size(), QStringLiteral("std::runtime_error: ").size() + 5000);
    // The call trace names the functions, outermost first.
    const qsizetype main_line = log.indexOf(QStringLiteral("main"));
    // Looks for the function's name as written in startup_test_hooks.cpp; renaming it there breaks
    // this check.
    const qsizetype thrower = log.indexOf(QStringLiteral("fail_during_startup"));
    QVERIFY2(main_line >= 0 && thrower > main_line, qPrintable(log.left(3000)));

    // The dialog hook prints title, newline and text, so this compares the whole box with the
    // start of the log.
    QCOMPARE(dialog_text(run.out), QStringLiteral("アプリエラー\n") + log.left(2000));
}

void TestCrashReport::second_crash_replaces_the_log()
{
    QTemporaryDir dir;
    run_program(dir.path(), {{QStringLiteral("VELMORA_TEST_STARTUP_FAILURE"), QStringLiteral("3000")}});
    const QString first = read_log(dir.path());
    // Much shorter than the first report, so remains of the old log would show up in the size.
    run_program(dir.path(),
                {{QStringLiteral("VELMORA_TEST_STARTUP_FAILURE"), QStringLiteral("40")},
                 {QStringLiteral("VELMORA_TEST_NESTED"), QStringLiteral("1")}});
    const QString second = read_log(dir.path());
    QVERIFY(first.size() > 3000);
    QVERIFY(second.size() < first.size());
    QVERIFY(second.contains(QStringLiteral("std::logic_error: the first failure")));
    // Had the second report been appended, the first one's line would be counted here as well.
    QCOMPARE(second.count(QStringLiteral("std::runtime_error: ")), 1);
}

void TestCrashReport::run_without_crash_leaves_the_log_untouched()
{
    QTemporaryDir dir;
    QFile old(dir.filePath(QString::fromLatin1(CRASH_LOG_NAME)));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an earlier report\n");
    old.close();
    // Without a failure the program paints its window and the quit hook ends it with code 0.
    const Run run = run_program(dir.path(), {{QStringLiteral("VELMORA_TEST_QUIT"), QStringLiteral("1")}});
    QCOMPARE(run.exit_code, 0);
    QCOMPARE(read_log(dir.path()), QStringLiteral("an earlier report\n"));
}

void TestCrashReport::unwritable_log_still_shows_dialog()
{
    QTemporaryDir dir;
    // A folder in the log's place: the file cannot be created or opened (root included).
    QVERIFY(QDir(dir.path()).mkdir(QString::fromLatin1(CRASH_LOG_NAME)));
    const Run run = run_program(dir.path(), {{QStringLiteral("VELMORA_TEST_STARTUP_FAILURE"), QStringLiteral("100")}});
    QVERIFY(run.exit_code != 0);
    // The folder must survive: the crash report may not clear it away to make room for the log.
    QVERIFY(QFileInfo(dir.filePath(QString::fromLatin1(CRASH_LOG_NAME))).isDir());
    QVERIFY2(dialog_text(run.out).contains(QStringLiteral("std::runtime_error: 起動に失敗")), qPrintable(run.out));
}

void TestCrashReport::no_dialog_falls_back_to_standard_output()
{
    QTemporaryDir dir;
    const Run run = run_program(dir.path(),
                                {{QStringLiteral("VELMORA_TEST_STARTUP_FAILURE"), QStringLiteral("100")},
                                 {QStringLiteral("VELMORA_TEST_NO_DIALOG"), QStringLiteral("1")}});
    QVERIFY(run.exit_code != 0);
    QVERIFY(!run.out.contains(QStringLiteral("DIALOG-BEGIN")));
    // The exact comparison shows that the whole report is printed, followed by one newline, and
    // that nothing else reaches standard output.
    QCOMPARE(run.out, read_log(dir.path()) + QLatin1Char('\n'));
}

void TestCrashReport::the_log_replaces_a_symlink_and_is_owner_only_data()
{
    QTest::addColumn<QString>("before");  // what is in the log's place before the crash
    QTest::newRow("a symlink to another file: the link is replaced, its target untouched") << "symlink";
    QTest::newRow("a symlink to a file that does not exist yet: nothing is created there") << "dangling";
    QTest::newRow("an earlier log readable by all becomes owner-only") << "open-log";
}

void TestCrashReport::the_log_replaces_a_symlink_and_is_owner_only()
{
    QFETCH(QString, before);
    QTemporaryDir dir;
    const QString log_path = dir.filePath(QString::fromLatin1(CRASH_LOG_NAME));
    const QString target = dir.filePath(QStringLiteral("precious.txt"));
    // Only this row creates the target; for "dangling" the link below points at a name that does
    // not exist.
    if (before == u"symlink") {
        QFile precious(target);
        QVERIFY(precious.open(QIODevice::WriteOnly));
        precious.write("someone else's file\n");
        precious.close();
    }
    if (before == u"open-log") {
        QFile old(log_path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier report\n");
        old.close();
        // Group and others get read access first, so the permission check below fails if the old
        // file's mode is kept.
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                   | QFileDevice::ReadOther));
    } else {
        QVERIFY(QFile::link(target, log_path));
    }

    const Run run = run_program(dir.path(), {{QStringLiteral("VELMORA_TEST_STARTUP_FAILURE"), QStringLiteral("40")}});
    QVERIFY2(run.exit_code != 0, qPrintable(run.err));

    const QFileInfo log(log_path);
    QVERIFY(!log.isSymLink());
    // isFile() follows links, so it proves a regular log only together with the check before it.
    QVERIFY(log.isFile());
    QVERIFY2(read_log(dir.path()).contains(QStringLiteral("std::runtime_error: 起動に失敗")),
             qPrintable(read_log(dir.path())));
    // Masks out the owner's bits: what is required is that group and others have no access at all.
    QCOMPARE(log.permissions()
                 & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
                    | QFileDevice::ExeGroup | QFileDevice::ExeOther),
             QFileDevice::Permissions());
    if (before == u"symlink") {
        QFile precious(target);
        QVERIFY(precious.open(QIODevice::ReadOnly));
        QCOMPARE(precious.readAll(), QByteArray("someone else's file\n"));
    }
    // Writing through the link would have created this file.
    if (before == u"dangling")
        QVERIFY(!QFileInfo::exists(target));
    // Nothing is left beside the log.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
             before == u"symlink" ? 2 : 1);
}

// This process shows no window of its own; the real message box appears only in the child program.
QTEST_GUILESS_MAIN(TestCrashReport)
#include "tst_crash_report.moc"
