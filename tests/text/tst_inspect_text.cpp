// Runs velmora-inspect's text commands as a separate process and checks their exact output.

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

class TestInspectText : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before text_commands(), then calls text_commands() once for each row added
    // here.
    void text_commands_data();
    void text_commands();
};

void TestInspectText::text_commands_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("exit_code");

    QTest::newRow("query-word takes the first Ukrainian word")
        << QStringList{u"query-word"_s, u"  книги, книга"_s} << "книги\n"_ba << 0;
    QTest::newRow("query-word removes the stress mark")
        << QStringList{u"query-word"_s, u"кни\u0301ги"_s} << "книги\n"_ba << 0;
    QTest::newRow("query-word writes the typographic apostrophe as the apostrophe")
        << QStringList{u"query-word"_s, u"м’ясо"_s} << "м'ясо\n"_ba << 0;
    QTest::newRow("query-word of whitespace prints an empty line")
        << QStringList{u"query-word"_s, u" \u3000"_s} << "\n"_ba << 0;
    // Unlike query-word, which keeps й, strip-accents turns it into и, so the two commands are not
    // interchangeable.
    QTest::newRow("strip-accents removes the stress mark and the mark of й")
        << QStringList{u"strip-accents"_s, u"кни\u0301ги й"_s} << "книги и\n"_ba << 0;
    QTest::newRow("normalize-spaces collapses and trims")
        << QStringList{u"normalize-spaces"_s, u" a\u00A0 b\t\tc "_s} << "a b c\n"_ba << 0;
    // The two spaces in the argument come out as one, so the gloss is found although the spacing
    // differs.
    QTest::newRow("gloss writes the fullwidth gloss")
        << QStringList{u"gloss"_s, u"Безособова  форма"_s} << u"Безособова форма（受動分詞無人称(中性)形）\n"_s.toUtf8()
        << 0;
    QTest::newRow("match finds the word without its stress mark")
        << QStringList{u"match"_s, u"кни\u0301ги, книг"_s, u"КНИГИ"_s} << "true\n"_ba << 0;
    QTest::newRow("match rejects a longer word")
        << QStringList{u"match"_s, u"книгами"_s, u"книги"_s} << "false\n"_ba << 0;
    QTest::newRow("match with one argument is a usage error")
        << QStringList{u"match"_s, u"книги"_s} << QByteArray() << 2;
    QTest::newRow("gloss with two arguments is a usage error")
        << QStringList{u"gloss"_s, u"a"_s, u"b"_s} << QByteArray() << 2;
}

void TestInspectText::text_commands()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, out);
    QFETCH(int, exit_code);

    QProcess tool;
    tool.start(QStringLiteral(VELMORA_INSPECT), args);
    // The wait also fails when the program could not be started, and errorString() then gives the
    // reason.
    QVERIFY2(tool.waitForFinished(30000), qPrintable(tool.errorString()));
    // This comes before the exit code is compared, because exitCode() means nothing after a crash.
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    // Reading empties the channel, so the bytes are kept for both the check and its failure
    // message.
    const QByteArray err = tool.readAllStandardError();
    QCOMPARE(tool.readAllStandardOutput(), out);
    QCOMPARE(tool.exitCode(), exit_code);
    // Success must leave stderr empty. A usage error is matched by its first words only, so the
    // rest of the help text can change freely.
    if (exit_code == 0)
        QVERIFY2(err.isEmpty(), err.constData());
    else
        QVERIFY(err.startsWith("usage: velmora-inspect"));
}

// Provides a QCoreApplication without a GUI for QProcess to run under.
QTEST_GUILESS_MAIN(TestInspectText)
#include "tst_inspect_text.moc"
