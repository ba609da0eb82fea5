// velmora-screenshot: the window after a lookup of «книги» against the local fake
// dictionaries, saved as a PNG (for the README).
//   velmora-screenshot OUT.png [INPUT]

#include "app_harness.h"

#include <QApplication>
#include <QTest>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: velmora-screenshot OUT.png [INPUT]\n");
        return 2;
    }
    velmora::testing::AppHarness harness;
    harness.look_up(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("книги"));
    QTest::qWait(300);
    if (!harness.window->grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
