// Reading the declension service's pages: the form and its hidden fields, the exact bodies of
// the search and the register postback, the inflection table and the register entries.

#include "html/page.h"
#include "pages/declension_page.h"
#include "real_fixture.h"
#include "services/declension_service.h"

#include <QFile>
#include <QTest>

using namespace velmora::services;
using namespace velmora::pages;
using velmora::html::no_node;
using velmora::html::NodeId;
using velmora::html::Page;

// Parses small hand-written pages and saved real ones, and checks what the declension service code
// reads from them and posts back. The path is that of a lookup: find_form gives the form node, its
// hidden fields become FormFields, and search_fields or register_choice_fields adds what a click
// would send. The select_value read from a register link is the value a register choice posts.
// Pages without a form, a table or a register are told by no_node or an empty list, so a node is
// checked before it is passed on.
Q_DECLARE_METATYPE(QList<RegisterEntry>)

using velmora::testing::real_fixture;

namespace {

// Flattens the fields to name=value strings in posting order, so one list comparison covers names,
// values and order together.
QStringList field_list(const FormFields &fields)
{
    QStringList out;
    for (const auto &[name, value] : fields.items())
        out << name + u'=' + value;
    return out;
}

// The register grid as the service writes it, one link per row.
QString register_page(const QList<std::pair<QString, QString>> &links)
{
    // The reader finds the grid by this id. The border without an align attribute keeps the grid
    // from passing for the inflection table.
    QString html = QStringLiteral("<table cellspacing=\"0\" border=\"1\" id=\"ContentPlaceHolder1_dgv\">");
    // The two-argument arg fills both places in one pass, so a percent sign and digit inside href
    // would not be filled again by the text. Neither string is escaped: a double quote in href
    // would end the attribute.
    for (const auto &[text, href] : links)
        html += QStringLiteral("<tr><td style=\"width:90%;\"><a href=\"%1\">%2</a></td></tr>").arg(href, text);
    return html + QStringLiteral("</table>");
}

// The apostrophes are character references, which the parser decodes. With Select$1 the reader
// sees javascript:__doPostBack('ctl00$ContentPlaceHolder1$dgv','Select$1') and takes the second
// argument as the select_value.
QString postback(const QString &argument)
{
    return QStringLiteral("javascript:__doPostBack(&#39;ctl00$ContentPlaceHolder1$dgv&#39;,&#39;%1&#39;)")
        .arg(argument);
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot with the ending _data fills the table for
// the slot of the same name. Rename both together, or the test loses its rows.
class TestDeclensionPage : public QObject {
    Q_OBJECT
private slots:
    void collects_hidden_fields_of_the_form_data();
    void collects_hidden_fields_of_the_form();
    void builds_exact_post_bodies_data();
    void builds_exact_post_bodies();
    void finds_the_inflection_table_data();
    void finds_the_inflection_table();
    void extracts_matching_register_entries_data();
    void extracts_matching_register_entries();
    void reads_the_real_register_of_zamok();
    void real_pages_post_their_own_hidden_fields();
};

void TestDeclensionPage::collects_hidden_fields_of_the_form_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("expected");

    // The second input sits inside a table cell, so the search has to go through all levels below
    // the form, not just its children.
    QTest::newRow("hidden inputs in document order, at any depth")
        << QStringLiteral("<form id=\"form1\"><input type=\"hidden\" name=\"a\" value=\"1\">"
                          "<div><table><tr><td><input type=\"hidden\" name=\"b\" value=\"2\"></td></tr></table></div>"
                          "</form>")
        << QStringList{"a=1", "b=2"};
    QTest::newRow("a nameless or empty-named hidden input is never posted") << QStringLiteral(
        "<form id=\"form1\"><input type=\"hidden\" value=\"x\">"
        "<input type=\"hidden\" name=\"\" value=\"y\"><input type=\"hidden\" name=\"a\" value=\"1\"></form>")
                                                                            << QStringList{"a=1"};
    // The attribute is compared as written: neither case nor a trailing space is forgiven, and a
    // missing type does not count as hidden.
    QTest::newRow("type must be exactly hidden") << QStringLiteral(
        "<form id=\"form1\"><input type=\"HIDDEN\" name=\"upper\" value=\"1\">"
        "<input type=\"hidden \" name=\"spaced\" value=\"1\"><input type=\"text\" name=\"text\" value=\"1\">"
        "<input name=\"untyped\" value=\"1\"><input type=\"hidden\" name=\"ok\" value=\"1\"></form>")
                                                 << QStringList{"ok=1"};
    QTest::newRow("a hidden input without value posts an empty value")
        << QStringLiteral("<form id=\"form1\"><input type=\"hidden\" name=\"a\"></form>") << QStringList{"a="};
    // Collecting follows the rule of FormFields::set: a=1, b=2, a=3 ends as a=3, b=2, not as three
    // fields.
    QTest::newRow("a name seen again keeps its first position and takes the later value") << QStringLiteral(
        "<form id=\"form1\"><input type=\"hidden\" name=\"a\" value=\"1\">"
        "<input type=\"hidden\" name=\"b\" value=\"2\"><input type=\"hidden\" name=\"a\" value=\"3\"></form>")
                                                                                          << QStringList{"a=3", "b=2"};
    // The field holds the decoded text, and form encoding is applied to that later. Left
    // undecoded, the value would be posted with a literal &amp; in it.
    QTest::newRow("character references in values are decoded")
        << QStringLiteral("<form id=\"form1\"><input type=\"hidden\" name=\"v\" value=\"/wE+&amp;a=\"></form>")
        << QStringList{"v=/wE+&a="};
    // Two forms share the id form1 and the first one is taken; the second adds nothing.
    QTest::newRow("inputs outside form1 are not posted, nor those of another form")
        << QStringLiteral("<input type=\"hidden\" name=\"before\" value=\"1\">"
                          "<form id=\"search\"><input type=\"hidden\" name=\"other\" value=\"1\"></form>"
                          "<form id=\"form1\"><input type=\"hidden\" name=\"mine\" value=\"1\"></form>"
                          "<form id=\"form1\"><input type=\"hidden\" name=\"second\" value=\"1\"></form>")
        << QStringList{"mine=1"};
}

void TestDeclensionPage::collects_hidden_fields_of_the_form()
{
    QFETCH(QString, html);
    QFETCH(QStringList, expected);
    const Page page = Page::parse(html);
    const NodeId form = find_form(page);
    // QVERIFY leaves the test on failure, so no_node does not reach the collecting call below.
    QVERIFY(form != no_node);
    QCOMPARE(field_list(collect_hidden_fields(page, form)), expected);
}

void TestDeclensionPage::builds_exact_post_bodies_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("search");  // true: search for `value`; false: register choice `value`
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("body");

    // This page has no __EVENTTARGET or __EVENTARGUMENT. Its text box and image button are not
    // hidden inputs, so neither the value old nor the button may come through from collecting.
    const QString downlevel = QStringLiteral(
        "<form method=\"post\" action=\"./elsewhere\" id=\"form1\">"
        "<input type=\"hidden\" name=\"__VIEWSTATE\" id=\"__VIEWSTATE\" value=\"/wEP+Dw==\" />"
        "<input type=\"hidden\" name=\"__VIEWSTATEGENERATOR\" value=\"7AC6B68E\" />"
        "<input type=\"hidden\" name=\"__EVENTVALIDATION\" value=\"/wEd$A\" />"
        "<input name=\"ctl00$ContentPlaceHolder1$tsearch\" type=\"text\" value=\"old\" />"
        "<input type=\"image\" name=\"ctl00$ContentPlaceHolder1$search\" src=\"s.png\" /></form>");
    // The three hidden fields, encoded in page order; they open both bodies built from this page.
    // The value /wEP+Dw== turns into %2FwEP%2BDw%3D%3D and the dollar into %24.
    const QByteArray state = "__VIEWSTATE=%2FwEP%2BDw%3D%3D&__VIEWSTATEGENERATOR=7AC6B68E&__EVENTVALIDATION=%2FwEd%24A";

    // An image button is sent as two fields, its name with .x and with .y, instead of its bare
    // name. The position is fixed at 0,0.
    QTest::newRow("search appends the search box and the image button's click position")
        << downlevel << true << QStringLiteral("замок")
        << state
            + "&ctl00%24ContentPlaceHolder1%24tsearch=%D0%B7%D0%B0%D0%BC%D0%BE%D0%BA"
              "&ctl00%24ContentPlaceHolder1%24search.x=0&ctl00%24ContentPlaceHolder1%24search.y=0";
    // The search box keeps its place between a and z because its name is already known, while the
    // two click fields are new names and go to the end.
    QTest::newRow("search box already among the hidden fields is overwritten in place")
        << QStringLiteral("<form id=\"form1\"><input type=\"hidden\" name=\"a\" value=\"1\">"
                          "<input type=\"hidden\" name=\"ctl00$ContentPlaceHolder1$tsearch\" value=\"old\">"
                          "<input type=\"hidden\" name=\"z\" value=\"2\"></form>")
        << true << QStringLiteral("de x")
        << QByteArray("a=1&ctl00%24ContentPlaceHolder1%24tsearch=de+x&z=2"
                      "&ctl00%24ContentPlaceHolder1%24search.x=0&ctl00%24ContentPlaceHolder1%24search.y=0");
    // Both event fields are missing from the page, so they are appended after the state, the
    // target before the argument. The target is the grid's control name, with dollars where its
    // HTML id has underscores.
    QTest::newRow("register choice on a downlevel page appends the event fields")
        << downlevel << false << QStringLiteral("Select$5")
        << state + "&__EVENTTARGET=ctl00%24ContentPlaceHolder1%24dgv&__EVENTARGUMENT=Select%245";
    // The page already carries both event fields, empty and in front, so they are filled where
    // they stand and __VIEWSTATE stays last.
    QTest::newRow("register choice on a full page fills the event fields in place")
        << QStringLiteral("<form id=\"form1\"><input type=\"hidden\" name=\"__EVENTTARGET\" value=\"\">"
                          "<input type=\"hidden\" name=\"__EVENTARGUMENT\" value=\"\">"
                          "<input type=\"hidden\" name=\"__VIEWSTATE\" value=\"v\"></form>")
        << false << QStringLiteral("Select$12")
        << QByteArray("__EVENTTARGET=ctl00%24ContentPlaceHolder1%24dgv&__EVENTARGUMENT=Select%2412&__VIEWSTATE=v");
}

void TestDeclensionPage::builds_exact_post_bodies()
{
    QFETCH(QString, html);
    QFETCH(bool, search);
    QFETCH(QString, value);
    QFETCH(QByteArray, body);
    const Page page = Page::parse(html);
    const NodeId form = find_form(page);
    QVERIFY(form != no_node);
    // The value column has two meanings: a word for the search box, or the select_value of a
    // register row.
    const FormFields fields = search ? search_fields(page, form, value) : register_choice_fields(page, form, value);
    // Comparing the encoded bytes pins the field order and the escaping as well as the values.
    QCOMPARE(fields.encoded(), body);
}

void TestDeclensionPage::finds_the_inflection_table_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected_id");  // "" when no table is expected

    // The match lies inside a layout table that lacks both attributes, so the search may not stop
    // at the outermost table.
    QTest::newRow("border 1 and align center, other attributes free")
        << QStringLiteral("<table id=\"layout\"><tr><td><table align=\"center\" border=\"1\" width=\"80%\" id=\"t\">"
                          "</table></td></tr></table>")
        << QStringLiteral("t");
    // Tables a to d each miss by one detail: a trailing space, a capital letter, another border
    // and no align. Only e fits.
    QTest::newRow("attribute values must match exactly") << QStringLiteral(
        "<table border=\"1 \" align=\"center\" id=\"a\"></table><table border=\"1\" align=\"Center\" id=\"b\">"
        "</table><table border=\"2\" align=\"center\" id=\"c\"></table>"
        "<table border=\"1\" id=\"d\"></table><table border=\"1\" align=\"center\" id=\"e\"></table>")
                                                         << QStringLiteral("e");
    QTest::newRow("the first of several tables is taken")
        << QStringLiteral("<table border=\"1\" align=\"center\" id=\"first\"></table>"
                          "<table border=\"1\" align=\"center\" id=\"second\"></table>")
        << QStringLiteral("first");
    QTest::newRow("the register grid has border 1 but is not the table")
        << QStringLiteral("<table border=\"1\" id=\"ContentPlaceHolder1_dgv\"></table>") << QString();
}

void TestDeclensionPage::finds_the_inflection_table()
{
    QFETCH(QString, html);
    QFETCH(QString, expected_id);
    const Page page = Page::parse(html);
    const NodeId table = find_inflection_table(page);
    // An empty id in the row stands for no table, which the finder reports as no_node.
    if (expected_id.isEmpty()) {
        QCOMPARE(table, no_node);
    } else {
        QVERIFY(table != no_node);
        // A table without an id would give the empty default here and fail, since the expected id
        // is not empty in this branch.
        QCOMPARE(page.attribute_or(table, u"id", QString()), expected_id);
    }
}

void TestDeclensionPage::extracts_matching_register_entries_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("lemma");
    QTest::addColumn<QList<RegisterEntry>>("expected");

    // замкнути is left out and the others keep their page order. The gap from Select$1 to Select$3
    // shows that the value comes from the link, not from a count of matches.
    QTest::newRow("stressed and unstressed spellings both match, stress kept for display")
        << register_page({{QStringLiteral("за\u0301мок"), postback(QStringLiteral("Select$1"))},
                          {QStringLiteral("замкнути"), postback(QStringLiteral("Select$2"))},
                          {QStringLiteral("замок"), postback(QStringLiteral("Select$3"))},
                          {QStringLiteral("замо\u0301к"), postback(QStringLiteral("Select$4"))}})
        << QStringLiteral("замок")
        << QList<RegisterEntry>{{QStringLiteral("за\u0301мок"), QStringLiteral("Select$1")},
                                {QStringLiteral("замок"), QStringLiteral("Select$3")},
                                {QStringLiteral("замо\u0301к"), QStringLiteral("Select$4")}};
    // й decomposes into и and a combining breve. Stripping removes combining marks in general, not
    // just the stress mark, so both sides end as мии.
    QTest::newRow("the mark of й is stripped too, so мий matches мии")
        << register_page({{QStringLiteral("мий"), postback(QStringLiteral("Select$0"))}}) << QStringLiteral("мии")
        << QList<RegisterEntry>{{QStringLiteral("мий"), QStringLiteral("Select$0")}};
    // In the same way ї is і with a combining diaeresis, so її is reduced to іі.
    QTest::newRow("the marks of ї are stripped too, so її matches іі")
        << register_page({{QStringLiteral("її"), postback(QStringLiteral("Select$0"))}}) << QStringLiteral("іі")
        << QList<RegisterEntry>{{QStringLiteral("її"), QStringLiteral("Select$0")}};
    // Case is ignored for the comparison alone; display_text keeps the capitals of the page.
    QTest::newRow("upper case in the lemma or the link does not prevent a match")
        << register_page({{QStringLiteral("За\u0301мок"), postback(QStringLiteral("Select$4"))},
                          {QStringLiteral("ЗАМОК"), postback(QStringLiteral("Select$5"))}})
        << QStringLiteral("ЗаМок")
        << QList<RegisterEntry>{{QStringLiteral("За\u0301мок"), QStringLiteral("Select$4")},
                                {QStringLiteral("ЗАМОК"), QStringLiteral("Select$5")}};
    // The lemma is stripped just like the link text, so a stress mark on either side makes no
    // difference.
    QTest::newRow("a stressed lemma matches an unstressed link")
        << register_page({{QStringLiteral("замок"), postback(QStringLiteral("Select$9"))}})
        << QStringLiteral("за\u0301мок") << QList<RegisterEntry>{{QStringLiteral("замок"), QStringLiteral("Select$9")}};
    // Without an argument there is nothing to post for the row, so it yields no entry even though
    // its text matches.
    QTest::newRow("a postback with an empty event argument is skipped")
        << register_page({{QStringLiteral("замок"), postback(QString())},
                          {QStringLiteral("замок"), postback(QStringLiteral("Select$2"))}})
        << QStringLiteral("замок") << QList<RegisterEntry>{{QStringLiteral("замок"), QStringLiteral("Select$2")}};
    // The texts are equal but the select values differ, so merging them would make one of the two
    // rows unreachable.
    QTest::newRow("equal entries are not merged")
        << register_page({{QStringLiteral("добри\u0301ти"), postback(QStringLiteral("Select$1"))},
                          {QStringLiteral("добри\u0301ти"), postback(QStringLiteral("Select$2"))}})
        << QStringLiteral("добрити")
        << QList<RegisterEntry>{{QStringLiteral("добри\u0301ти"), QStringLiteral("Select$1")},
                                {QStringLiteral("добри\u0301ти"), QStringLiteral("Select$2")}};
    // The first href has the right call but no javascript: prefix, the second is a plain address;
    // matching text does not help either of them.
    QTest::newRow("a link without javascript:__doPostBack is not a register link")
        << register_page({{QStringLiteral("замок"), QStringLiteral("__doPostBack('g','Select$1')")},
                          {QStringLiteral("замок"), QStringLiteral("/dictua/?w=замок")}})
        << QStringLiteral("замок") << QList<RegisterEntry>{};
    // In the first row the plain link is passed over and the first postback reads зам, which is
    // not the lemma, so the row gives nothing although its next postback would match. In the
    // second row the first postback is Select$3 and it matches.
    QTest::newRow("only the first postback link of a row counts, after plain links")
        << QStringLiteral("<table id=\"ContentPlaceHolder1_dgv\"><tr><td><a href=\"/x\">замок</a>"
                          "<a href=\"%1\">зам</a><a href=\"%2\">замок</a></td></tr>"
                          "<tr><td><a href=\"/y\">замок</a><a href=\"%3\">замок</a></td></tr></table>")
               .arg(postback(QStringLiteral("Select$1")), postback(QStringLiteral("Select$2")),
                    postback(QStringLiteral("Select$3")))
        << QStringLiteral("замок") << QList<RegisterEntry>{{QStringLiteral("замок"), QStringLiteral("Select$3")}};
    // The parts за and мок are joined as they are, and the line break and space at the end are
    // trimmed; otherwise the text would not equal the lemma.
    QTest::newRow("link text split by markup is joined without spaces")
        << register_page({{QStringLiteral("за<b>мок</b>\r\n "), postback(QStringLiteral("Select$7"))}})
        << QStringLiteral("замок") << QList<RegisterEntry>{{QStringLiteral("замок"), QStringLiteral("Select$7")}};
    // The target here is t instead of the grid's name, so the reader does not depend on the first
    // argument.
    QTest::newRow("a postback call with plain apostrophes works as well")
        << register_page({{QStringLiteral("замок"), QStringLiteral("javascript:__doPostBack('t','Select$3')")}})
        << QStringLiteral("замок") << QList<RegisterEntry>{{QStringLiteral("замок"), QStringLiteral("Select$3")}};
    {
        // No row, cell or link is closed, so later rows can end up below earlier ones in the tree.
        // Row i still has to give Select$i, the first link after its start, and the link's text
        // has to stop at its own word instead of running on into the following rows.
        QString unclosed = QStringLiteral("<table id=\"ContentPlaceHolder1_dgv\">");
        QList<RegisterEntry> each;
        for (int i = 0; i < 3000; ++i) {
            unclosed +=
                QStringLiteral("<tr><td><a href=\"%1\">за\u0301мок").arg(postback(QStringLiteral("Select$%1").arg(i)));
            each.append({QStringLiteral("за\u0301мок"), QStringLiteral("Select$%1").arg(i)});
        }
        QTest::newRow("unclosed rows and links: each row gives its own link with its own text")
            << unclosed << QStringLiteral("замок") << each;
    }
    // All 3000 rows are open around a single link, so it is the first postback below each of them
    // and is reported 3000 times. Walking everything below each row anew would visit about 3000 x
    // 3000 / 2, or 4.5 million, rows.
    QTest::newRow("rows written inside rows all give the first link below them")
        << QStringLiteral("<table id=\"ContentPlaceHolder1_dgv\">") + QStringLiteral("<tr><td>").repeated(3000)
            + QStringLiteral("<a href=\"%1\">замок</a>").arg(postback(QStringLiteral("Select$1")))
        << QStringLiteral("замок") << QList<RegisterEntry>(3000, {QStringLiteral("замок"), QStringLiteral("Select$1")});
    // The matching link sits in a table with another id, while the grid itself is present but
    // empty.
    QTest::newRow("links outside the register grid are ignored")
        << QStringLiteral("<table id=\"other\"><tr><td><a href=\"%1\">замок</a></td></tr></table>"
                          "<table id=\"ContentPlaceHolder1_dgv\"></table>")
               .arg(postback(QStringLiteral("Select$1")))
        << QStringLiteral("замок") << QList<RegisterEntry>{};
    // A missing grid gives an empty list, the same answer as a grid without a match.
    QTest::newRow("a page without the register gives nothing")
        << QStringLiteral("<p><a href=\"%1\">замок</a></p>").arg(postback(QStringLiteral("Select$1")))
        << QStringLiteral("замок") << QList<RegisterEntry>{};
}

void TestDeclensionPage::extracts_matching_register_entries()
{
    QFETCH(QString, html);
    QFETCH(QString, lemma);
    QFETCH(QList<RegisterEntry>, expected);
    const Page page = Page::parse(html);
    const QList<RegisterEntry> got = read_register_entries(page, lemma);
    QStringList got_text, expected_text;  // readable on failure
    for (const RegisterEntry &e : got)
        got_text << e.display_text + u' ' + e.select_value;
    for (const RegisterEntry &e : expected)
        expected_text << e.display_text + u' ' + e.select_value;
    // Joining text and select value into one string lets Qt Test print the first pair that
    // differs.
    QCOMPARE(got_text, expected_text);
}

void TestDeclensionPage::reads_the_real_register_of_zamok()
{
    const QString html = real_fixture(QStringLiteral("dictua-register-homonyms-zamok.html"));
    // An empty string means that the saved page could not be had, so the test is skipped rather
    // than failed.
    if (html.isEmpty())
        QSKIP("real saved pages not found at " VELMORA_REAL_FIXTURES);
    const Page page = Page::parse(html);
    // The matches start at Select$4, so a select value cannot be worked out from an entry's place
    // in the returned list.
    const QList<RegisterEntry> expected{{QStringLiteral("За\u0301мок"), QStringLiteral("Select$4")},
                                        {QStringLiteral("за\u0301мок"), QStringLiteral("Select$5")},
                                        {QStringLiteral("замо\u0301к"), QStringLiteral("Select$6")}};
    QCOMPARE(read_register_entries(page, QStringLiteral("замок")), expected);
    // The register page also holds an inflection table, so finding one does not rule out a choice
    // of homonyms.
    QVERIFY(find_inflection_table(page) != no_node);
}

void TestDeclensionPage::real_pages_post_their_own_hidden_fields()
{
    const QString downlevel = real_fixture(QStringLiteral("dictua-register-homonyms-zamok.html"));
    const QString full = real_fixture(QStringLiteral("dictua-verb-hovoryty.html"));
    const QString no_table = real_fixture(QStringLiteral("dictua-indeclinable-duzhe.html"));
    // The checks below use all three pages, so one missing page skips the whole test.
    if (downlevel.isEmpty() || full.isEmpty() || no_table.isEmpty())
        QSKIP("real saved pages not found at " VELMORA_REAL_FIXTURES);

    // Compares names and their order alone, because the state values are long and belong to the
    // saved page.
    auto names = [](const FormFields &fields) {
        QStringList out;
        for (const auto &item : fields.items())
            out << item.first;
        return out;
    };

    const Page zamok = Page::parse(downlevel);
    const NodeId zamok_form = find_form(zamok);
    QVERIFY(zamok_form != no_node);
    // Three hidden fields come from the page; the search box and the click position are new names
    // and follow them.
    const FormFields search = search_fields(zamok, zamok_form, QStringLiteral("замок"));
    QCOMPARE(
        names(search),
        (QStringList{"__VIEWSTATE", "__VIEWSTATEGENERATOR", "__EVENTVALIDATION", "ctl00$ContentPlaceHolder1$tsearch",
                     "ctl00$ContentPlaceHolder1$search.x", "ctl00$ContentPlaceHolder1$search.y"}));
    QCOMPARE(search.items().at(1).second, QStringLiteral("7AC6B68E"));
    // Item 0 is __VIEWSTATE. Comparing how it begins is enough to show that the value was taken
    // from this page.
    QVERIFY(search.items().at(0).second.startsWith(QStringLiteral("/wEPDwULLTE2OTU5MTg3OTIPZBYCZg9kFgICAw9k")));

    const Page hovoryty = Page::parse(full);
    const NodeId hovoryty_form = find_form(hovoryty);
    QVERIFY(hovoryty_form != no_node);
    // This page already has the event fields in front, so the choice fills them in place: the list
    // of names stays at five, and item 1 is __EVENTARGUMENT with the chosen value.
    const FormFields choice = register_choice_fields(hovoryty, hovoryty_form, QStringLiteral("Select$3"));
    QCOMPARE(
        names(choice),
        (QStringList{"__EVENTTARGET", "__EVENTARGUMENT", "__VIEWSTATE", "__VIEWSTATEGENERATOR", "__EVENTVALIDATION"}));
    QCOMPARE(choice.items().at(1).second, QStringLiteral("Select$3"));

    QVERIFY(find_inflection_table(hovoryty) != no_node);
    // A page without the table has to give no_node rather than some other table of its layout.
    QCOMPARE(find_inflection_table(Page::parse(no_table)), no_node);
}

// Runs without an application object; parsing and building fields need no event loop.
QTEST_APPLESS_MAIN(TestDeclensionPage)
#include "tst_declension_page.moc"
