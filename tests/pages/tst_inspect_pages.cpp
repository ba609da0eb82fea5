// velmora-inspect's page commands, run as a separate process: register, headword, lemmas,
// search-body and choice-body.

#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString form_page = QStringLiteral("<form method=\"post\" action=\"./\" id=\"form1\">"
                                         "<input type=\"hidden\" name=\"__VIEWSTATE\" value=\"/wE=\" />"
                                         "<input type=\"hidden\" name=\"__EVENTVALIDATION\" value=\"e$v\" />"
                                         "<table border=\"1\" id=\"ContentPlaceHolder1_dgv\">"
                                         "<tr><td><a "
                                         "href=\"javascript:__doPostBack(&#39;ctl00$ContentPlaceHolder1$dgv&#39;,&#39;"
                                         "Select$0&#39;)\">за\u0301мок</a></td></tr>"
                                         "<tr><td><a "
                                         "href=\"javascript:__doPostBack(&#39;ctl00$ContentPlaceHolder1$dgv&#39;,&#39;"
                                         "Select$1&#39;)\">замкнути</a></td></tr>"
                                         "<tr><td><a "
                                         "href=\"javascript:__doPostBack(&#39;ctl00$ContentPlaceHolder1$dgv&#39;,&#39;"
                                         "Select$2&#39;)\">за&quot;мок\\</a></td></tr>"
                                         "</table></form>");

// The headings are in capitals while lower case is expected in the output. The recording's source
// is a path without a host, so the printed URL depends on the root in use.
const QString lemma_page = QStringLiteral(
    "<meta charset=\"utf-8\"><div class=\"featured-box-primary\"><h4 class=\"text-uppercase\">КНИГА"
    "<audio src=\"/audio/knyha.mp3\"></audio></h4><h4 class=\"text-uppercase\">КНИЖКА</h4></div>");

// The bare quotation mark in the sense is legal in HTML text and has to be escaped when the line
// is printed as JSON.
const QString headword_page = QStringLiteral("<div align=\"center\"><span class=\"word_style\" >за\u0301мок </span>"
                                             "<span class=\"gram_style\">– іменник чоловічого роду</span></div>"
                                             "<div align=\"center\" class=\"comment_style\">\n(буді\"вля)<hr>\n</div>");

}  // namespace

// The tests see the program only through its arguments, exit code and two output streams. The
// pages they pass in are written to dir_, which is deleted along with the test object.
class TestInspectPages : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this slot by its name before the others. If it fails, the remaining tests are
    // not run, so they can rely on the directory and the program being there.
    void initTestCase();
    void prints_exact_output_data();
    void prints_exact_output();
    void prints_the_real_register_of_zamok();

private:
    QString write(const QString &name, const QByteArray &bytes);
    QTemporaryDir dir_;
};

void TestInspectPages::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(QFile::exists(QStringLiteral(VELMORA_INSPECT)));
}

// QVERIFY cannot be used here, since it expands to a return without a value and this function
// returns the path. A failed write therefore aborts the run. The file is closed when the function
// returns, so the bytes are on disk before the process starts.
QString TestInspectPages::write(const QString &name, const QByteArray &bytes)
{
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestInspectPages::prints_exact_output_data()
{
    QTest::addColumn<QStringList>("args");  // "{form}", "{lemma}", "{1251}", "{noform}" name the pages
    // Rows that expect 1 also expect empty standard output and give a fragment of the error
    // message. An empty err_part demands that standard error be empty too.
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err_part");

    // The search word has no stress mark and the entry does, so matching ignores U+0301 while
    // display_text keeps it. The entry замкнути shares the first letters and must not match.
    QTest::newRow("register lists the matching entries, stress kept, as compact JSON")
        << QStringList{"register", "{form}", "замок"} << 0
        << QStringLiteral("[{\"display_text\":\"за\u0301мок\",\"select_value\":\"Select$0\"}]\n") << QString();
    QTest::newRow("register escapes quotes and backslashes of an entry")
        << QStringList{"register", "{form}", "за\"мок\\"} << 0
        << QStringLiteral("[{\"display_text\":\"за\\\"мок\\\\\",\"select_value\":\"Select$2\"}]\n") << QString();
    QTest::newRow("register without a match prints an empty array")
        << QStringList{"register", "{form}", "книга"} << 0 << QStringLiteral("[]\n") << QString();
    // Windows-1251 has no combining acute accent, so the stressed entry cannot survive the
    // encoding. The row therefore looks for the entry written without one.
    QTest::newRow("register reads another charset when told")
        << QStringList{"register", "{1251}", "замкнути", "--charset", "windows-1251"} << 0
        << QStringLiteral("[{\"display_text\":\"замкнути\",\"select_value\":\"Select$1\"}]\n") << QString();
    QTest::newRow("lemmas resolves the recording against the production root by default")
        << QStringList{"lemmas", "{lemma}"} << 0
        << QStringLiteral("{\"lemmas\":[\"книга\",\"книжка\"],\"audio_url\":\"https://slovnyk.ua/audio/knyha.mp3\"}\n")
        << QString();
    QTest::newRow("lemmas resolves against the root given")
        << QStringList{"lemmas", "{lemma}", "--root", "https://127.0.0.1:8443/"} << 0
        << QStringLiteral(
               "{\"lemmas\":[\"книга\",\"книжка\"],\"audio_url\":\"https://127.0.0.1:8443/audio/knyha.mp3\"}\n")
        << QString();
    // Missing headings give an empty array, while a missing recording gives null, so a consumer
    // can rely on both keys being present.
    QTest::newRow("lemmas of a page without headings or recording")
        << QStringList{"lemmas", "{form}"} << 0 << QStringLiteral("{\"lemmas\":[],\"audio_url\":null}\n") << QString();
    // The separate fields hold the text as read from the page. The gloss and the dash appear only
    // in the "line" value.
    QTest::newRow("headword prints the line as read and as the window shows it")
        << QStringList{"headword", "{headword}"} << 0
        << QStringLiteral("{\"headword\":\"за\u0301мок\",\"grammar\":\"іменник чоловічого роду\","
                          "\"sense\":\"(буді\\\"вля)\",\"indeclinable\":false,"
                          "\"line\":\"за\u0301мок — іменник чоловічого роду（名詞・男性）(буді\\\"вля)\"}\n")
        << QString();
    QTest::newRow("headword of a page without an article prints null")
        << QStringList{"headword", "{form}"} << 0 << QStringLiteral("null\n") << QString();
    // The body is form-encoded: the space in the word becomes a plus, "/wE=" becomes %2FwE%3D and
    // each dollar sign %24. The hidden fields come first, in page order. The pair ending in .x and
    // .y is what a form sends for an image button.
    QTest::newRow("search-body is the exact form body")
        << QStringList{"search-body", "{form}", "за мок"} << 0
        << QStringLiteral("__VIEWSTATE=%2FwE%3D&__EVENTVALIDATION=e%24v"
                          "&ctl00%24ContentPlaceHolder1%24tsearch=%D0%B7%D0%B0+%D0%BC%D0%BE%D0%BA"
                          "&ctl00%24ContentPlaceHolder1%24search.x=0&ctl00%24ContentPlaceHolder1%24search.y=0\n")
        << QString();
    // The event target is the grid's name from the links, and the event argument is the value
    // given on the command line. No search word or button coordinates are sent.
    QTest::newRow("choice-body is the exact postback body")
        << QStringList{"choice-body", "{form}", "Select$0"} << 0
        << QStringLiteral("__VIEWSTATE=%2FwE%3D&__EVENTVALIDATION=e%24v"
                          "&__EVENTTARGET=ctl00%24ContentPlaceHolder1%24dgv&__EVENTARGUMENT=Select%240\n")
        << QString();
    // The error has to name the form's id, form1, which the page lacks, and nothing may reach
    // standard output.
    QTest::newRow("search-body on a page without the form fails")
        << QStringList{"search-body", "{noform}", "книга"} << 1 << QString() << QStringLiteral("form1");
    QTest::newRow("choice-body on a page without the form fails")
        << QStringList{"choice-body", "{noform}", "Select$0"} << 1 << QString() << QStringLiteral("form1");
    // The placeholder stands for a path inside the temporary directory that is deliberately not
    // written.
    QTest::newRow("a missing file fails")
        << QStringList{"register", "{missing}", "замок"} << 1 << QString() << QStringLiteral("cannot read");
}

// All pages are written anew for each row, so no row depends on what ran before it.
void TestInspectPages::prints_exact_output()
{
    QFETCH(QStringList, args);
    QFETCH(int, exit_code);
    QFETCH(QString, out);
    QFETCH(QString, err_part);

    // This encoding is not among those Qt always converts itself, so the row that uses it depends
    // on a Qt with support for further charsets, such as a build with ICU.
    QStringEncoder cp1251("windows-1251");
    const QHash<QString, QString> files{
        {QStringLiteral("{form}"), write(QStringLiteral("form.html"), form_page.toUtf8())},
        {QStringLiteral("{lemma}"), write(QStringLiteral("lemma.html"), lemma_page.toUtf8())},
        {QStringLiteral("{headword}"), write(QStringLiteral("headword.html"), headword_page.toUtf8())},
        {QStringLiteral("{1251}"), write(QStringLiteral("form-1251.html"), cp1251.encode(form_page))},
        {QStringLiteral("{noform}"), write(QStringLiteral("no-form.html"), QByteArray("<p>Сервіс недоступний</p>"))},
        {QStringLiteral("{missing}"), dir_.filePath(QStringLiteral("missing.html"))},
    };
    // Only an argument that equals a placeholder as a whole is replaced. Anything else, such as a
    // search word or an option, is its own default and passes unchanged.
    for (QString &arg : args)
        arg = files.value(arg, arg);

    QProcess process;
    process.start(QStringLiteral(VELMORA_INSPECT), args);
    // A program that could not be started also ends here, because the wait then returns false.
    QVERIFY(process.waitForFinished(30000));
    const QString stdout_text = QString::fromUtf8(process.readAllStandardOutput());
    const QString stderr_text = QString::fromUtf8(process.readAllStandardError());
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // QVERIFY2 is used instead of QCOMPARE so that a failure prints what the program wrote to
    // standard error.
    QVERIFY2(process.exitCode() == exit_code, qPrintable(stderr_text));
    QCOMPARE(stdout_text, out);
    if (err_part.isEmpty())
        QCOMPARE(stderr_text, QString());
    else
        QVERIFY2(stderr_text.contains(err_part), qPrintable(stderr_text));
}

// An unstressed, lower-case search finds the capitalised place name and both stress variants. They
// are told apart by select_value, which continues the page's own numbering and does not restart at
// 0.
void TestInspectPages::prints_the_real_register_of_zamok()
{
    const QString path = QStringLiteral(VELMORA_REAL_FIXTURES "/dictua-register-homonyms-zamok.html");
    if (!QFile::exists(path))
        QSKIP("real saved pages not found at " VELMORA_REAL_FIXTURES);
    QProcess process;
    process.start(QStringLiteral(VELMORA_INSPECT), {QStringLiteral("register"), path, QStringLiteral("замок")});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()),
             QStringLiteral("[{\"display_text\":\"За\u0301мок\",\"select_value\":\"Select$4\"},"
                            "{\"display_text\":\"за\u0301мок\",\"select_value\":\"Select$5\"},"
                            "{\"display_text\":\"замо\u0301к\",\"select_value\":\"Select$6\"}]\n"));
}

// QProcess works here with a core application alone, so no display is needed.
QTEST_GUILESS_MAIN(TestInspectPages)
#include "tst_inspect_pages.moc"
