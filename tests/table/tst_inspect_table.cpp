// velmora-inspect table and forms: the builder's rows as JSON lines and the names of the
// input's forms, run as a separate process.

#include <QDir>
#include <QProcess>
#include <QTest>

namespace {

// exit_code stays -1 until the program has ended normally, so a failed start, a timeout and a
// crash can never pass for the expected 0.
struct Run {
    int exit_code = -1;
    QString out;
    QString err;
};

// The arguments go to the program as a list without a shell, so spaces and Cyrillic letters arrive
// unchanged and each input stays one argument.
Run inspect(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(VELMORA_INSPECT), args);
    Run run;
    // False after 30 seconds or when the program did not start. The empty Run then passes the
    // check of err, and it is the exit code that fails the test.
    if (!process.waitForFinished(30000))
        return run;
    // The exit code means something only after a normal exit, so a crash is turned into -1.
    run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString fixture(const QString &name)
{
    return QDir(QStringLiteral(VELMORA_TEST_FIXTURES)).filePath(QStringLiteral("table/") + name);
}

}  // namespace

class TestInspectTable : public QObject {
    Q_OBJECT

private slots:
    void prints_rows_or_notice_data();
    void prints_rows_or_notice();
    void forms_prints_names_data();
    void forms_prints_names();
};

void TestInspectTable::prints_rows_or_notice_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("out");

    const QString acute = QString(QChar(0x0301));
    // Each «%1» becomes the stress mark, all filled by the single arg call. The queryhl flags run
    // parallel to the five cells: «кни́ги» sets the third flag in the nominative row and the
    // second in the genitive row.
    QTest::newRow("case table: one compact JSON line per view row, UTF-8 unescaped")
        << "case_table.html"
        << "книги"
        << QStringLiteral("{\"cells\":[\"\",\"однина（単数）\",\"множина（複数）\",\"\",\"\"],"
                          "\"queryhl\":[false,false,false,false,false],\"hdr\":true}\n"
                          "{\"cells\":[\"називний（主格）\",\"кни%1га\",\"кни%1ги\",\"\",\"\"],"
                          "\"queryhl\":[false,false,true,false,false],\"hdr\":false}\n"
                          "{\"cells\":[\"родовий（生格）\",\"кни%1ги\",\"книг\",\"\",\"\"],"
                          "\"queryhl\":[false,true,false,false,false],\"hdr\":false}\n"
                          "{\"cells\":[\"кличний（呼格）\",\"кни%1го*\",\"\",\"\",\"\"],"
                          "\"queryhl\":[false,false,false,false,false],\"hdr\":false}\n")
               .arg(acute);
    // A page without a table is a normal result: the exit code is still 0 and the notice goes to
    // standard output.
    QTest::newRow("page without a table: one notice line") << "no_table.html"
                                                           << "дуже" << QStringLiteral("{\"notice\":\"no_table\"}\n");
}

void TestInspectTable::prints_rows_or_notice()
{
    QFETCH(QString, file);
    QFETCH(QString, input);
    QFETCH(QString, out);
    const Run run = inspect({QStringLiteral("table"), fixture(file), input});
    // Checked before the exit code, so that a failing run reports its error message first.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exit_code, 0);
    QCOMPARE(run.out, out);
}

void TestInspectTable::forms_prints_names_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("out");

    QTest::newRow("case table: one name a line, in view order")
        << "table/case_table.html"
        << "книги" << QStringLiteral("複数・主格\n単数・生格\n");
    // The no-break space in front, the space behind and the capital must all make no difference to
    // the names.
    QTest::newRow("the input trimmed as the window trims it")
        << "table/case_table.html" << QStringLiteral("\u00A0Книги ") << QStringLiteral("複数・主格\n単数・生格\n");
    QTest::newRow("a verb: tense, person and number") << "declension/prochytaty.html"
                                                      << "прочитаєте" << QStringLiteral("未来・2人称・複数\n");
    QTest::newRow("a verb's infinitive: its name alone") << "declension/prochytaty.html"
                                                         << "прочитати" << QStringLiteral("不定形\n");
    // Finding no form is no error, so the output is empty, with exit code 0 and nothing on
    // standard error.
    QTest::newRow("an input that is no form of the table: nothing at all") << "table/case_table.html"
                                                                           << "книгами" << QString();
    QTest::newRow("page without a table: nothing at all") << "table/no_table.html"
                                                          << "дуже" << QString();
}

void TestInspectTable::forms_prints_names()
{
    QFETCH(QString, file);
    QFETCH(QString, input);
    QFETCH(QString, out);
    const Run run = inspect(
        {QStringLiteral("forms"), QDir(QStringLiteral(VELMORA_TEST_FIXTURES)).filePath(file), input});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exit_code, 0);
    QCOMPARE(run.out, out);
}

// Creates a QCoreApplication for QProcess but no GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestInspectTable)
#include "tst_inspect_table.moc"
