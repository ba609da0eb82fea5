// The table as the clipboard carries it: tab-separated text and an HTML table, of the whole
// table (the headword line first, the line naming the input's forms second) or of the cells a
// selection covers.

#include "table/table_copy.h"

#include <QTest>

using velmora::table::CopiedRow;
using velmora::table::selected_rows;
using velmora::table::selection_html;
using velmora::table::selection_plain_text;
using velmora::table::table_html;
using velmora::table::table_plain_text;

// Lets a list of rows be stored in a test data column and read back with QFETCH. The macro
// specialises a Qt template, so it has to stay outside any namespace.
Q_DECLARE_METATYPE(QList<CopiedRow>)

namespace {

// Stops before the table tag, because heading paragraphs may come between the body tag and the
// table. The comparisons are exact, so any change to the markup the functions write must be
// repeated here.
const QString html_start = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>");
// Begins with the closing table tag, so each expected string opens its table and lists its rows
// without closing it.
const QString html_end = QStringLiteral("</table></body></html>");

}  // namespace

// Two kinds of output are covered: the whole table, with heading lines and a line feed after every
// line, and a selection, with neither a heading nor a final line feed. Each row of data checks
// text and HTML together, so the two formats cannot drift apart unnoticed.
class TestTableCopy : public QObject {
    Q_OBJECT
private slots:
    void writes_both_formats_data();
    void writes_both_formats();
    void puts_the_forms_line_second_data();
    void puts_the_forms_line_second();
    void copies_the_selected_cells_data();
    void copies_the_selected_cells();
};

void TestTableCopy::writes_both_formats_data()
{
    QTest::addColumn<QStringList>("heading");
    QTest::addColumn<QList<CopiedRow>>("rows");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    const QList<CopiedRow> noun{
        {{QStringLiteral("відмінок"), QStringLiteral("однина"), QStringLiteral("множина"), QString(), QString()}, true},
        {{QStringLiteral("називний"), QStringLiteral("кни\u0301га"), QStringLiteral("кни\u0301ги"), QString(),
          QString()},
         false},
    };
    // Columns 3 and 4 are empty in both rows, so five cells shrink to three. Plain text ends every
    // line with a line feed, the last one included.
    QTest::newRow("the heading first, then the rows without the columns no row uses")
        << QStringList{QStringLiteral("кни\u0301га — іменник")} << noun
        << QStringLiteral("кни\u0301га — іменник\nвідмінок\tоднина\tмножина\nназивний\tкни\u0301га\tкни\u0301ги\n")
        << html_start
            + QStringLiteral("<p>кни\u0301га — іменник</p><table border=\"1\">"
                             "<tr><th>відмінок</th><th>однина</th><th>множина</th></tr>"
                             "<tr><td>називний</td><td>кни\u0301га</td><td>кни\u0301ги</td></tr>")
            + html_end;
    // mid(1) leaves out the header row. With no heading there is no paragraph and no blank first
    // line.
    QTest::newRow("without a heading the table comes first")
        << QStringList() << noun.mid(1) << QStringLiteral("називний\tкни\u0301га\tкни\u0301ги\n")
        << html_start
            + QStringLiteral("<table border=\"1\"><tr><td>називний</td><td>кни\u0301га</td><td>кни\u0301ги</td></tr>")
            + html_end;
    // The width is taken from the whole table, here three columns, and the shorter row is filled
    // up to it: its text is a tab, b and another tab. Selections are trimmed row by row instead.
    QTest::newRow("a row shorter than the widest keeps its empty cells, so columns stay in place")
        << QStringList()
        << QList<CopiedRow>{{{QStringLiteral("a"), QString(), QStringLiteral("c")}, false},
                            {{QString(), QStringLiteral("b")}, false}}
        << QStringLiteral("a\t\tc\n\tb\t\n")
        << html_start
            + QStringLiteral("<table border=\"1\"><tr><td>a</td><td></td><td>c</td></tr>"
                             "<tr><td></td><td>b</td><td></td></tr>")
            + html_end;
    // In plain text a tab or line feed inside a cell would look like a cell or row border, so each
    // becomes a space. HTML cells are bounded by tags, so there the characters stay and just the
    // markup is escaped.
    QTest::newRow("markup in the heading or a cell is text, and a tab or line end cannot split a cell")
        << QStringList{QStringLiteral("<b>&</b>")}
        << QList<CopiedRow>{{{QStringLiteral("x\ty"), QStringLiteral("<i>\n1")}, false}}
        << QStringLiteral("<b>&</b>\nx y\t<i> 1\n")
        << html_start
            + QStringLiteral("<p>&lt;b&gt;&amp;&lt;/b&gt;</p><table border=\"1\">"
                             "<tr><td>x\ty</td><td>&lt;i&gt;\n1</td></tr>")
            + html_end;
    // The empty string between the two headings yields neither an empty line nor an empty
    // paragraph, so callers can pass an optional line without checking it first.
    QTest::newRow("several leading lines each take a line and a paragraph, in order; empty ones none")
        << QStringList{QStringLiteral("кни\u0301га — іменник"), QString(), QStringLiteral("книги: родовий")}
        << noun.mid(1) << QStringLiteral("кни\u0301га — іменник\nкниги: родовий\nназивний\tкни\u0301га\tкни\u0301ги\n")
        << html_start
            + QStringLiteral("<p>кни\u0301га — іменник</p><p>книги: родовий</p><table border=\"1\">"
                             "<tr><td>називний</td><td>кни\u0301га</td><td>кни\u0301ги</td></tr>")
            + html_end;
}

void TestTableCopy::writes_both_formats()
{
    QFETCH(QStringList, heading);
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

    // Holds the one row that the test body builds, so the two must be changed together. Within
    // this function the name hides the table_html function, which is not called here.
    const QString table_html = QStringLiteral("<table border=\"1\"><tr><td>родовий</td><td>кни\u0301ги</td></tr>")
        + html_end;
    const QString forms = QStringLiteral("「книги」の形: 単数・生格");
    QTest::newRow("the headword line, the forms line, then the rows")
        << QStringLiteral("кни\u0301га — іменник") << forms
        << QStringLiteral("кни\u0301га — іменник\n「книги」の形: 単数・生格\nродовий\tкни\u0301ги\n")
        << html_start + QStringLiteral("<p>кни\u0301га — іменник</p><p>「книги」の形: 単数・生格</p>") + table_html;
    // The body still passes the empty headword as the first of two headings. It has to vanish, or
    // the text would start with a blank line.
    QTest::newRow("without a headword line the forms line comes first")
        << QString() << forms << QStringLiteral("「книги」の形: 単数・生格\nродовий\tкни\u0301ги\n")
        << html_start + QStringLiteral("<p>「книги」の形: 単数・生格</p>") + table_html;
    // The angle brackets and ampersand are escaped in the HTML paragraph but stay as typed in the
    // plain text.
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
    // The same single row serves every data row, since what varies here is the lines above the
    // table.
    const QList<CopiedRow> rows{{{QStringLiteral("родовий"), QStringLiteral("кни\u0301ги")}, false}};
    QCOMPARE(table_plain_text({heading, forms_line}, rows), text);
    QCOMPARE(table_html({heading, forms_line}, rows), html);
}

void TestTableCopy::copies_the_selected_cells_data()
{
    // Each string is the selected part of one line, with tabs between its cells. The headers list
    // runs parallel to it, one flag for each line.
    QTest::addColumn<QStringList>("parts");  // the selected part of each line
    QTest::addColumn<QList<bool>>("headers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    const QString table_start = QStringLiteral("<table border=\"1\">");
    QTest::newRow("two cells of one line: no tab after the second")
        << QStringList{QStringLiteral("кни\u0301га\tкни\u0301ги")} << QList<bool>{false}
        << QStringLiteral("кни\u0301га\tкни\u0301ги")
        << html_start + table_start + QStringLiteral("<tr><td>кни\u0301га</td><td>кни\u0301ги</td></tr>") + html_end;
    // The two trailing tabs stand for empty cells 3 and 4, and both go, leaving three cells in
    // either format.
    QTest::newRow("a line selected to its end drops the empty cells after its last word")
        << QStringList{QStringLiteral("називний\tкни\u0301га\tкни\u0301ги\t\t")} << QList<bool>{false}
        << QStringLiteral("називний\tкни\u0301га\tкни\u0301ги")
        << html_start + table_start
            + QStringLiteral("<tr><td>називний</td><td>кни\u0301га</td><td>кни\u0301ги</td></tr>") + html_end;
    // Empty cells are dropped at the end of a line but kept at its start, so the header row keeps
    // its blank first cell and its words stay above their columns. The second line ends up with
    // two cells and is not filled up to the header's three.
    QTest::newRow("two lines: one line each, the header row in th, nothing after the last")
        << QStringList{QStringLiteral("\tоднина\tмножина\t\t"), QStringLiteral("називний\tкни\u0301га\t")}
        << QList<bool>{true, false} << QStringLiteral("\tоднина\tмножина\nназивний\tкни\u0301га")
        << html_start + table_start
            + QStringLiteral("<tr><th></th><th>однина</th><th>множина</th></tr>"
                             "<tr><td>називний</td><td>кни\u0301га</td></tr>")
            + html_end;
    // The first and last lines contribute nothing to the selection. They are left out altogether,
    // so no blank line surrounds the copied one.
    QTest::newRow("a selection from the end of a line to the start of another keeps only the lines between")
        << QStringList{QString(), QStringLiteral("родовий\tкни\u0301ги"), QString()} << QList<bool>{false, false, false}
        << QStringLiteral("родовий\tкни\u0301ги")
        << html_start + table_start + QStringLiteral("<tr><td>родовий</td><td>кни\u0301ги</td></tr>") + html_end;
    // Two tabs trim down to a row without cells. As it lies between rows that have text, it stays
    // as a blank line and an empty tr.
    QTest::newRow("an empty line inside the selection stays, so the rows keep their places")
        << QStringList{QStringLiteral("a"), QStringLiteral("\t\t"), QStringLiteral("b")}
        << QList<bool>{false, false, false} << QStringLiteral("a\n\nb")
        << html_start + table_start + QStringLiteral("<tr><td>a</td></tr><tr></tr><tr><td>b</td></tr>") + html_end;
    // The selection is not widened to the whole cell: the fragment becomes a cell of its own.
    QTest::newRow("part of one cell is that part alone")
        << QStringList{QStringLiteral("ни\u0301")} << QList<bool>{false} << QStringLiteral("ни\u0301")
        << html_start + table_start + QStringLiteral("<tr><td>ни\u0301</td></tr>") + html_end;
    QTest::newRow("markup in a cell is text")
        << QStringList{QStringLiteral("<i>&</i>")} << QList<bool>{false} << QStringLiteral("<i>&</i>")
        << html_start + table_start + QStringLiteral("<tr><td>&lt;i&gt;&amp;&lt;/i&gt;</td></tr>") + html_end;
    // Nothing is left after trimming, so the text is empty, while the HTML is still a complete
    // document around a table with no rows.
    QTest::newRow("only tabs selected: nothing") << QStringList{QStringLiteral("\t\t")} << QList<bool>{false}
                                                 << QString() << html_start + table_start + html_end;
}

void TestTableCopy::copies_the_selected_cells()
{
    QFETCH(QStringList, parts);
    QFETCH(QList<bool>, headers);
    QFETCH(QString, text);
    QFETCH(QString, html);
    // Splitting and trimming happen once here, and both formats are then made from the same rows.
    const QList<CopiedRow> rows = selected_rows(parts, headers);
    QCOMPARE(selection_plain_text(rows), text);
    QCOMPARE(selection_html(rows), html);
}

// Runs with a core application object and no GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestTableCopy)
#include "tst_table_copy.moc"
