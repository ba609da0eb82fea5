// Text from outside (a server's reason phrase, a refused URL, a page's cell) in the window's
// production dialogs and in the status line's tooltip: shown as written, never as rich text,
// and never larger than the screen.

#include "app_harness.h"
#include "ui/message_box_dialogs.h"
#include "ui/outside_text.h"
#include "ui/status_line.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QtTest>

using namespace velmora;

namespace {

// Rendered as rich text, this becomes a link in 48pt letters and its tags vanish from the text;
// shown as written, the tags stay readable. The tests tell the two cases apart that way.
const QString phish = QStringLiteral(
    "<a href=\"https://evil.example/phish\"><span style=\"font-size:48pt\">CLICK-HERE-TO-REPAIR</span></a>");
// The declared image of 3000 by 3000 px is larger than the 1280 by 800 screen set up in initMain,
// so rendering the markup could also break the size checks.
const QString image_url = QStringLiteral(
    "data:,<h1 style=\"font-size:90pt\">BIG</h1><img src=\"x\" width=\"3000\" height=\"3000\">");

QRect screen_area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// What a label shows: its text, or, when Qt renders it as rich text, that text's plain form.
QString shown_text(const QLabel *label, bool *rich)
{
    // QLabel can keep a document for selectable plain text too, so finding one does not prove rich
    // text; the label's format decides.
    const auto *document = label->findChild<QTextDocument *>();
    *rich = label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    // Without a document the raw text is returned, but the flag stays set, so the caller still
    // learns that the label is rich.
    if (*rich && document)
        return document->toPlainText();
    return label->text();
}

// The size of a plain-text label's text wrapped at the label's width, as QLabel lays it out: its
// widest line (wider than the label when a run cannot be broken) and its height.
QSize wrapped_size(const QLabel *label)
{
    // QTextLayout lays out one paragraph and breaks at a line separator, not at a newline. The
    // replacement works on a copy, so the label keeps its own text.
    QTextLayout layout(QString(label->text()).replace(u'\n', QChar::LineSeparator), label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const int width = label->contentsRect().width();
    qreal widest = 0;
    qreal height = 0;
    layout.beginLayout();
    // A line has no measurements until its width is set, hence the order here. An invalid line
    // means the text is used up. Three lines of 17 px add up to a height of 51.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        widest = std::max(widest, line.naturalTextWidth());
        height += line.height();
    }
    layout.endLayout();
    // Rounding up keeps a part of a pixel from being lost: 120.2 counts as 121.
    return {qCeil(widest), qCeil(height)};
}

}  // namespace

// A slot ending in _data fills a table, and Qt Test runs the slot of the same name once for each
// row. The shown_whole column picks the branch: the exact text, or a shortened one that keeps
// given parts.
class TestOutsideText : public QObject {
    Q_OBJECT
public:
    // Qt Test calls initMain before it constructs the application, early enough to choose the
    // screen the application starts with.
    static void initMain() { testing::use_offscreen_screen(1280, 800); }

private slots:
    void dialogs_show_outside_text_as_written_within_the_screen_data();
    void dialogs_show_outside_text_as_written_within_the_screen();
    void the_status_tooltip_shows_outside_text_as_written_data();
    void the_status_tooltip_shows_outside_text_as_written();
    void cutting_keeps_both_ends_and_whole_code_points();
};

void TestOutsideText::dialogs_show_outside_text_as_written_within_the_screen_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("shown_whole");
    const QString prefix = QStringLiteral("取得に失敗しました: ");
    QTest::newRow("a reason phrase written as a link in a huge font")
        << prefix + QStringLiteral("HTTP 404 ") + phish + QStringLiteral(" (https://127.0.0.1/index.php)") << true;
    QTest::newRow("a refused data: URL that draws a 3000 px image")
        << prefix + QStringLiteral("redirect to an unsupported URL: ") + image_url << true;
    QTest::newRow("a URL of 100,000 characters on one line")
        << prefix + QStringLiteral("https://127.0.0.1/") + QString(100'000, u'a') << false;
    // These 25,000 characters end in a newline, so the last ten are two whole lines with their
    // breaks. The shortened text must end with exactly those.
    QTest::newRow("5,000 lines") << prefix + QStringLiteral("line\n").repeated(5000) << false;
    // The 64 letters hold no space, yet the row expects the whole message in a box no wider than
    // the 400 px window. The run therefore needs a place to break.
    QTest::newRow("a lemma of 64 letters")
        << QStringLiteral("原型「") + QString(64, u'ж') + QStringLiteral("」の変化表が見つかりませんでした。") << true;
    QTest::newRow("a Cyrillic paste of 10,000 letters") << prefix + QString(10'000, u'ж') << false;
}

void TestOutsideText::dialogs_show_outside_text_as_written_within_the_screen()
{
    QFETCH(QString, message);
    QFETCH(bool, shown_whole);
    // The window is shown before the dialog opens because its frame width is the limit for the box
    // further down.
    QWidget window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ui::MessageBoxDialogs dialogs(&window);
    dialogs.show(ui::DialogKind::Error, QStringLiteral("エラー"), message);
    auto *box = window.findChild<QMessageBox *>(QStringLiteral("message_box"));
    QVERIFY(box);
    QVERIFY(QTest::qWaitForWindowExposed(box));

    // This is the object name QMessageBox gives its own text label, so the lookup depends on Qt's
    // internals.
    auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    bool rich = false;
    // The zero-width spaces are where long runs may break.
    const QString shown = shown_text(label, &rich).remove(QChar(0x200B));
    QVERIFY(!rich);
    if (shown_whole) {
        QCOMPARE(shown, message);
        QCOMPARE(box->detailedText(), QString());
    } else {
        // Both ends, and the whole in the details.
        QVERIFY2(shown.size() < message.size(), qPrintable(QString::number(shown.size())));
        // The prefix takes 11 of the first 40 characters, so 29 characters of the outside text
        // must survive at the front as well.
        QVERIFY(shown.startsWith(message.left(40)));
        QVERIFY(shown.endsWith(message.right(10)));
        QCOMPARE(box->detailedText(), message);
    }
    // The box and its OK button fit on the screen.
    const QRect screen = screen_area();
    QVERIFY2(
        box->frameGeometry().width() <= screen.width() && box->frameGeometry().height() <= screen.height(),
        qPrintable(QStringLiteral("%1 x %2").arg(box->frameGeometry().width()).arg(box->frameGeometry().height())));
    // No wider than the window, and the text wrapped within it, none of it clipped.
    QVERIFY2(
        box->frameGeometry().width() <= window.frameGeometry().width(),
        qPrintable(QStringLiteral("%1 over a window %2 wide").arg(box->frameGeometry().width()).arg(window.width())));
    // The label's own text is measured, zero-width spaces included. Measuring the stripped copy
    // would make long runs look unbreakable and too wide.
    const QSize text = wrapped_size(label);
    QVERIFY2(
        text.width() <= label->contentsRect().width(),
        qPrintable(QStringLiteral("the text needs %1 px of %2").arg(text.width()).arg(label->contentsRect().width())));
    QVERIFY2(text.height() <= label->contentsRect().height(),
             qPrintable(
                 QStringLiteral("the text needs %1 px of %2").arg(text.height()).arg(label->contentsRect().height())));
    // The label's position is mapped into the box, since its own geometry is relative to its
    // direct parent.
    QVERIFY(box->rect().contains(QRect(label->mapTo(box, QPoint(0, 0)), label->size())));
    QAbstractButton *ok = box->button(QMessageBox::Ok);
    QVERIFY(ok);
    QVERIFY(box->rect().contains(QRect(ok->mapTo(box, QPoint(0, 0)), ok->size())));
    box->close();
}

void TestOutsideText::the_status_tooltip_shows_outside_text_as_written_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown_whole");
    QTest::newRow("a copied cell written as a link in a huge font")
        << QStringLiteral("コピーしました: ") + phish << true;
    QTest::newRow("markup at the very start") << image_url << true;
    // HTML folds runs of spaces and line breaks into one space, so this row fails if the text is
    // passed on as markup without keeping them.
    QTest::newRow("spaces and a line break as written") << QStringLiteral("a  b\n  c") << true;
    QTest::newRow("a cell of 1,000,000 letters") << QString(1'000'000, u'ж') << false;
}

void TestOutsideText::the_status_tooltip_shows_outside_text_as_written()
{
    QFETCH(QString, text);
    QFETCH(bool, shown_whole);
    QWidget window;
    window.resize(600, 100);
    ui::StatusLine status(&window);
    status.setGeometry(0, 0, 600, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    status.set_full_text(text);
    QCOMPARE(status.full_text(), text);

    // The help event is sent directly, so the test does not wait for the pointer to rest over the
    // line.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), status.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&status, &help);
    QLabel *tip = nullptr;
    // Qt's tooltip is a top-level label with this object name. The lambda gives null until a
    // visible one exists, and the macro keeps asking until then.
    QTRY_VERIFY((tip = qobject_cast<QLabel *>([] {
                     for (QWidget *w : QApplication::topLevelWidgets())
                         if (w->objectName() == u"qtooltip_label" && w->isVisible())
                             return w;
                     return static_cast<QWidget *>(nullptr);
                 }())));
    bool rich = false;
    const QString shown = shown_text(tip, &rich);
    // Rich text is allowed here, unlike in the dialog, if the outside text is escaped. Escaped
    // tags appear in toHtml as &lt;a, so a literal <a can only come from a real link.
    if (rich) {  // then it must hold no link and no markup of its own
        const auto *document = tip->findChild<QTextDocument *>();
        QVERIFY(document);
        QVERIFY2(!document->toHtml().contains(QStringLiteral("<a ")), qPrintable(document->toHtml().left(300)));
        QVERIFY(!document->toHtml().contains(QStringLiteral("<img")));
    }
    if (shown_whole)
        QCOMPARE(shown, text);
    else  // cut, and broken into lines
        QVERIFY(shown.size() < text.size()
                && QString(shown).remove(QChar::LineSeparator).remove(u'\n').startsWith(text.left(100)));
    const QRect screen = screen_area();
    QVERIFY2(tip->width() <= screen.width() && tip->height() <= screen.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(tip->width()).arg(tip->height())));
    QToolTip::hideText();
}

void TestOutsideText::cutting_keeps_both_ends_and_whole_code_points()
{
    QCOMPARE(ui::cut_in_the_middle(QStringLiteral("abcdef"), 6), QStringLiteral("abcdef"));
    // The limit counts the ellipsis: two letters, the mark and two letters make 5.
    QCOMPARE(ui::cut_in_the_middle(QStringLiteral("abcdefghij"), 5), QStringLiteral("ab…ij"));
    // "😀" is two UTF-16 units: the cut moves off its middle rather than split it.
    const QString faces = QStringLiteral("😀😀😀😀😀😀");
    // Of 6 units one goes to the ellipsis, leaving 5, an odd number that pairs cannot fill. A
    // result shorter than the limit is therefore accepted.
    const QString cut = ui::cut_in_the_middle(faces, 6);
    QVERIFY(cut.size() <= 6);
    // toUcs4 turns a lone surrogate into U+FFFD, so a count of zero means no pair was split.
    QCOMPARE(cut.toUcs4().count(U'\uFFFD'), 0);
    // A high half must be followed by a low one and a low half preceded by a high one. The index
    // is checked first, so neither end of the string is overrun.
    for (qsizetype i = 0; i < cut.size(); ++i)
        QVERIFY2(!cut[i].isSurrogate()
                     || (cut[i].isHighSurrogate() ? i + 1 < cut.size() && cut[i + 1].isLowSurrogate()
                                                  : i > 0 && cut[i - 1].isHighSurrogate()),
                 qPrintable(cut));
}

QTEST_MAIN(TestOutsideText)
#include "tst_outside_text.moc"
