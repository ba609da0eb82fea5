// velmora-screenshot: the window after a lookup against the local fake dictionaries, saved as
// a PNG (the README's pictures).
//   velmora-screenshot OUT.png [INPUT] [--choose N] [--dark]
// INPUT defaults to «книги». --choose N presses the N-th button (from 1) of the picker that
// the lookup left open (the register picker of «замок», the lemma picker of «брав»).
// --dark shows the window in a dark palette.

#include "app_harness.h"

#include <QApplication>
#include <QFrame>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <cstdio>

namespace {

QPalette dark_palette()
{
    QPalette dark;
    const QColor window(0x2b, 0x2b, 0x2b);
    const QColor light_text(0xee, 0xee, 0xee);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::WindowText, light_text);
    dark.setColor(QPalette::Text, light_text);
    dark.setColor(QPalette::ButtonText, light_text);
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0x6a, 0x99));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

int usage()
{
    std::fprintf(stderr, "usage: velmora-screenshot OUT.png [INPUT] [--choose N] [--dark]\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    // Offscreen, a screen wide enough for the whole table (the platform's own is 800 x 600).
    velmora::testing::use_offscreen_screen(1920, 1080);
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString out = args.takeFirst();
    QString input = QStringLiteral("книги");
    int choose = 0;
    bool dark = false;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == u"--dark") {
            dark = true;
        } else if (arg == u"--choose") {
            bool ok = false;
            choose = args.isEmpty() ? 0 : args.takeFirst().toInt(&ok);
            if (!ok || choose < 1)
                return usage();
        } else if (arg.startsWith(u"--")) {
            return usage();
        } else {
            input = arg;
        }
    }
    if (dark)
        QApplication::setPalette(dark_palette());

    velmora::testing::AppHarness harness;
    harness.look_up(input);
    if (choose > 0) {
        QList<QPushButton *> buttons;
        for (QFrame *panel : {harness.window->lemma_picker(), harness.window->register_picker()})
            if (panel->isVisible())
                buttons = panel->findChildren<QPushButton *>();
        if (choose > buttons.size()) {
            std::fprintf(stderr, "no picker button %d after looking up the input\n", choose);
            return 1;
        }
        harness.click(buttons[choose - 1]);
    }
    // What the lookup left queued (the view's tab stops, the window fitting its size to the
    // table, the first highlight scrolled into view) runs now, round after round, until a
    // round leaves the window's size as it was.
    QSize before;
    do {
        before = harness.window->size();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    } while (harness.window->size() != before);
    if (!harness.window->grab().save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
