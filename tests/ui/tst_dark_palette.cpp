// Dark palettes: the colours the window names (gold, lightgray, lightgreen) stay light, so the
// text drawn on them must stay dark; everything else follows the palette, and a disabled
// button looks disabled although the palette gives disabled text no colour of its own. Each
// check reads the pixels of a screenshot.

#include "app_harness.h"
#include "ui/table_view.h"

#include <QApplication>
#include <QPalette>
#include <QPushButton>
#include <QTextBlock>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {

QPalette dark_palette()
{
    QPalette dark;
    const QColor window(0x2b, 0x2b, 0x2b);
    const QColor base(0x1e, 0x1e, 0x1e);
    const QColor light_text(0xee, 0xee, 0xee);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Window, window);
        dark.setColor(group, QPalette::Base, base);
        dark.setColor(group, QPalette::AlternateBase, window);
        dark.setColor(group, QPalette::Button, window);
        dark.setColor(group, QPalette::WindowText, light_text);
        dark.setColor(group, QPalette::Text, light_text);
        dark.setColor(group, QPalette::ButtonText, light_text);
        dark.setColor(group, QPalette::BrightText, Qt::white);
        dark.setColor(group, QPalette::Highlight, QColor(0x3d, 0x6a, 0x99));
        dark.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return dark;
}

double luminance(QColor c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Contrast {
    QColor background;
    QColor text;
    double ratio = 0;
};

// The background is the most frequent colour of `area` in `image`; the text is the pixel that
// differs most from it (the glyphs' cores).
Contrast text_contrast(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    Contrast result;
    int best = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best) {
            best = it.value();
            result.background = QColor::fromRgb(it.key());
        }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = contrast(result.background, QColor::fromRgb(it.key()));
        if (ratio > result.ratio) {
            result.ratio = ratio;
            result.text = QColor::fromRgb(it.key());
        }
    }
    return result;
}

double mean_luminance(const QImage &image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += luminance(QColor::fromRgb(image.pixel(x, y)));
    return image.isNull() ? 0 : sum / (double(image.width()) * image.height());
}

double median_luminance(const QImage &image)
{
    std::vector<double> values;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            values.push_back(luminance(QColor::fromRgb(image.pixel(x, y))));
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

QColor brightest(const QImage &image, const QRect &area)
{
    QColor best(Qt::black);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (const QColor c = QColor::fromRgb(image.pixel(x, y)); luminance(c) > luminance(best))
                best = c;
    return best;
}

QString describe(const Contrast &c)
{
    return QStringLiteral("text %1 on %2: contrast %3").arg(c.text.name(), c.background.name()).arg(c.ratio, 0, 'f', 2);
}

// Screenshot of a button, inside its border.
Contrast button_contrast(QPushButton *button)
{
    const QImage image = button->grab().toImage();
    return text_contrast(image, image.rect().adjusted(4, 4, -4, -4));
}

}  // namespace

class TestDarkPalette : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setPalette(dark_palette()); }
    void highlighted_cell_is_dark_on_gold();
    void coloured_buttons_keep_dark_text();
    void register_picker_buttons_read_well();
    void every_other_part_of_the_window_is_dark();
    void disabled_audio_button_looks_disabled();
};

void TestDarkPalette::highlighted_cell_is_dark_on_gold()
{
    AppHarness app;
    app.look_up(QStringLiteral("книги"));
    QVERIFY(!app.highlighted_texts().isEmpty());
    ui::TableView *view = app.window->table_view();
    QCoreApplication::processEvents();
    const std::optional<QRect> cell = view->first_highlight_rect();
    QVERIFY(cell);
    const QImage shot = view->viewport()->grab().toImage();
    // Between the cell's first and last caret positions, a pixel in from the carets.
    const Contrast highlighted = text_contrast(shot, cell->adjusted(2, 1, -2, -1));
    QCOMPARE(highlighted.background, QColor(QStringLiteral("gold")));
    QVERIFY2(highlighted.ratio >= 7, qPrintable(describe(highlighted)));

    // The plain text around it follows the dark palette and reads as well.
    const QTextBlock first_line = view->document()->firstBlock();
    QTextCursor start(first_line);
    QTextCursor end(first_line);
    end.movePosition(QTextCursor::EndOfBlock);
    const QRect line = view->cursorRect(start).united(view->cursorRect(end)).adjusted(2, 1, -2, -1);
    const Contrast plain = text_contrast(shot, line);
    QCOMPARE(plain.background, QColor(0x1e, 0x1e, 0x1e));
    QVERIFY2(plain.ratio >= 7, qPrintable(describe(plain)));
}

void TestDarkPalette::coloured_buttons_keep_dark_text()
{
    AppHarness app;
    QPushButton *clipboard = app.window->clipboard_button();
    const Contrast off = button_contrast(clipboard);
    QCOMPARE(off.background, QColor(QStringLiteral("lightgray")));
    QVERIFY2(off.ratio >= 7, qPrintable(describe(off)));

    QTest::mouseClick(clipboard, Qt::LeftButton);
    QCOMPARE(clipboard->text(), QStringLiteral("クリップボード：ON"));
    const Contrast on = button_contrast(clipboard);
    QCOMPARE(on.background, QColor(QStringLiteral("lightgreen")));
    QVERIFY2(on.ratio >= 7, qPrintable(describe(on)));
    QTest::mouseClick(clipboard, Qt::LeftButton);

    app.look_up(QStringLiteral("книги"));  // a lemma with a recording: the audio button turns green
    QPushButton *audio = app.window->audio_button();
    QVERIFY(audio->isEnabled());
    const Contrast available = button_contrast(audio);
    QCOMPARE(available.background, QColor(QStringLiteral("lightgreen")));
    QVERIFY2(available.ratio >= 7, qPrintable(describe(available)));
}

void TestDarkPalette::register_picker_buttons_read_well()
{
    AppHarness app;
    app.look_up(QStringLiteral("замок"));
    QList<QPushButton *> buttons = app.window->register_picker()->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 2);
    const Contrast current = button_contrast(buttons[0]);
    QCOMPARE(current.background, QColor(QStringLiteral("gold")));
    QVERIFY2(current.ratio >= 7, qPrintable(describe(current)));
    const Contrast other = button_contrast(buttons[1]);
    QVERIFY2(other.ratio >= 7, qPrintable(describe(other)));
}

// Every visible widget but the ones in the window's named light colours has a dark background:
// no light strip (the ruler's) across the dark window.
void TestDarkPalette::every_other_part_of_the_window_is_dark()
{
    AppHarness app;
    app.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.window.get()));
    app.look_up(QStringLiteral("замок"));  // a table, the register picker, 発音 available
    QCoreApplication::processEvents();
    const QList<QPushButton *> pickers = app.register_buttons();
    QStringList light;
    int checked = 0;
    for (QWidget *widget : app.window->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->width() < 4 || widget->height() < 4)
            continue;
        const QList<QWidget *> light_ones{app.window->clipboard_button(), app.window->audio_button(),
                                          pickers.value(0)};  // lightgray, lightgreen, gold
        QVERIFY(pickers.value(0)->property("velmora_current").toBool());
        if (std::any_of(light_ones.begin(), light_ones.end(),
                        [&](QWidget *named) { return named == widget || widget->isAncestorOf(named); }))
            continue;
        // The median pixel: a button's background is a gradient, and the text on it is light.
        const double median = median_luminance(widget->grab().toImage());
        ++checked;
        if (median > 0.2)
            light << widget->metaObject()->className() + QStringLiteral(" ") + widget->objectName()
                    + QStringLiteral(": median luminance %1").arg(median, 0, 'f', 2);
    }
    QVERIFY(checked > 10);
    QVERIFY2(light.isEmpty(), qPrintable(light.join(u'\n')));

    // The ruler's handles still stand out from its strip.
    auto *ruler = app.window->findChild<QWidget *>(QStringLiteral("header"));
    QVERIFY(ruler);
    const QImage strip = ruler->grab().toImage();
    const Contrast handles = text_contrast(strip, strip.rect());
    QVERIFY2(handles.ratio >= 1.5, qPrintable(describe(handles)));
}

void TestDarkPalette::disabled_audio_button_looks_disabled()
{
    AppHarness app;
    app.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.window.get()));
    // The palette gives disabled text the colour of enabled text.
    QCOMPARE(QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText),
             QApplication::palette().color(QPalette::Active, QPalette::ButtonText));
    // The text's brightest pixels (light text on the dark buttons): 発音's, right of its
    // coloured loudspeaker, against 取得's.
    const auto faded_against_fetch = [&](const char *when) {
        QPushButton *audio = app.window->audio_button();
        if (audio->isEnabled())
            return QStringLiteral("%1: 発音 is enabled").arg(QLatin1String(when));
        const QImage audio_shot = audio->grab().toImage();
        const QImage fetch_shot = app.window->fetch_button()->grab().toImage();
        const QRect audio_text(audio_shot.width() / 2, 4, audio_shot.width() / 2 - 4, audio_shot.height() - 8);
        const double disabled = luminance(brightest(audio_shot, audio_text));
        const double enabled = luminance(brightest(fetch_shot, fetch_shot.rect().adjusted(4, 4, -4, -4)));
        const double background = mean_luminance(audio_shot);
        const double legible = (disabled + 0.05) / (background + 0.05);
        if (disabled > 0.5 * enabled || legible < 2)
            return QStringLiteral("%1: disabled text at luminance %2 (contrast %3), enabled at %4")
                .arg(QLatin1String(when))
                .arg(disabled, 0, 'f', 2)
                .arg(legible, 0, 'f', 2)
                .arg(enabled, 0, 'f', 2);
        return QString();
    };
    QCOMPARE(faded_against_fetch("at start"), QString());
    app.look_up(QStringLiteral("книги"));
    QVERIFY(app.window->audio_button()->isEnabled());
    app.look_up(QStringLiteral("дуже"));  // no table, nothing to pronounce
    QCOMPARE(faded_against_fetch("after a word without a table"), QString());
}

QTEST_MAIN(TestDarkPalette)
#include "tst_dark_palette.moc"
