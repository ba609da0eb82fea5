// The whole table as the clipboard carries it: tab-separated text and an HTML table, the
// headword line first and the line naming the input's forms second.

#include "table/table_copy.h"

#include <QTest>

using velmora::table::CopiedRow;
using velmora::table::table_html;
using velmora::table::table_plain_text;

Q_DECLARE_METATYPE(QList<CopiedRow>)

namespace {

const QString html_start = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>");
const QString html_end = QStringLiteral("</table></body></html>");

}  // namespace

class TestTableCopy : public QObject {
    Q_OBJECT
private slots:
    void writes_both_formats_data();
    void writes_both_formats();
    void puts_the_forms_line_second_data();
    void puts_the_forms_line_second();
};

void TestTableCopy::writes_both_formats_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QList<CopiedRow>>("rows");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    const QList<CopiedRow> noun{
        {{QStringLiteral("відмінок"), QStringLiteral("однина"), QStringLiteral("множина"), QString(), QString()}, true},
        {{QStringLiteral("називний"), QStringLiteral("кни\u0301га"), QStringLiteral("кни\u0301ги"), QString(), QString()}, false},
    };
    QTest::newRow("the heading first, then the rows without the columns no row uses")
        << QStringLiteral("кни\u0301га — іменник") << noun
        << QStringLiteral("кни\u0301га — іменник\nвідмінок\tоднина\tмножина\nназивний\tкни\u0301га\tкни\u0301ги\n")
        << html_start + QStringLiteral("<p>кни\u0301га — іменник</p><table border=\"1\">"
                                       "<tr><th>відмінок</th><th>однина</th><th>множина</th></tr>"
                                       "<tr><td>називний</td><td>кни\u0301га</td><td>кни\u0301ги</td></tr>")
            + html_end;
    QTest::newRow("without a heading the table comes first")
        << QString() << noun.mid(1)
        << QStringLiteral("називний\tкни\u0301га\tкни\u0301ги\n")
        << html_start + QStringLiteral("<table border=\"1\"><tr><td>називний</td><td>кни\u0301га</td><td>кни\u0301ги</td></tr>")
            + html_end;
    QTest::newRow("a row shorter than the widest keeps its empty cells, so columns stay in place")
        << QString()
        << QList<CopiedRow>{{{QStringLiteral("a"), QString(), QStringLiteral("c")}, false},
                            {{QString(), QStringLiteral("b")}, false}}
        << QStringLiteral("a\t\tc\n\tb\t\n")
        << html_start + QStringLiteral("<table border=\"1\"><tr><td>a</td><td></td><td>c</td></tr>"
                                       "<tr><td></td><td>b</td><td></td></tr>")
            + html_end;
    QTest::newRow("markup in the heading or a cell is text, and a tab or line end cannot split a cell")
        << QStringLiteral("<b>&</b>")
        << QList<CopiedRow>{{{QStringLiteral("x\ty"), QStringLiteral("<i>\n1")}, false}}
        << QStringLiteral("<b>&</b>\nx y\t<i> 1\n")
        << html_start + QStringLiteral("<p>&lt;b&gt;&amp;&lt;/b&gt;</p><table border=\"1\">"
                                       "<tr><td>x\ty</td><td>&lt;i&gt;\n1</td></tr>")
            + html_end;
}

void TestTableCopy::writes_both_formats()
{
    QFETCH(QString, heading);
    QFETCH(QList<CopiedRow>, rows);
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(table_plain_text(heading, rows), text);
    QCOMPARE(table_html(heading, rows), html);
}

void TestTableCopy::puts_the_forms_line_second_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("forms_line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    const QString table_html = QStringLiteral("<table border=\"1\"><tr><td>родовий</td><td>кни\u0301ги</td></tr>") + html_end;
    const QString forms = QStringLiteral("「книги」の形: 単数・生格");
    QTest::newRow("the headword line, the forms line, then the rows")
        << QStringLiteral("кни\u0301га — іменник") << forms
        << QStringLiteral("кни\u0301га — іменник\n「книги」の形: 単数・生格\nродовий\tкни\u0301ги\n")
        << html_start + QStringLiteral("<p>кни\u0301га — іменник</p><p>「книги」の形: 単数・生格</p>") + table_html;
    QTest::newRow("without a headword line the forms line comes first")
        << QString() << forms << QStringLiteral("「книги」の形: 単数・生格\nродовий\tкни\u0301ги\n")
        << html_start + QStringLiteral("<p>「книги」の形: 単数・生格</p>") + table_html;
    QTest::newRow("the input in the forms line is text")
        << QStringLiteral("h") << QStringLiteral("「<b>&」の形: 単数・生格")
        << QStringLiteral("h\n「<b>&」の形: 単数・生格\nродовий\tкни\u0301ги\n")
        << html_start + QStringLiteral("<p>h</p><p>「&lt;b&gt;&amp;」の形: 単数・生格</p>") + table_html;
}

void TestTableCopy::puts_the_forms_line_second()
{
    QFETCH(QString, heading);
    QFETCH(QString, forms_line);
    QFETCH(QString, text);
    QFETCH(QString, html);
    const QList<CopiedRow> rows{{{QStringLiteral("родовий"), QStringLiteral("кни\u0301ги")}, false}};
    QCOMPARE(table_plain_text(heading, rows, forms_line), text);
    QCOMPARE(table_html(heading, rows, forms_line), html);
}

QTEST_GUILESS_MAIN(TestTableCopy)
#include "tst_table_copy.moc"
