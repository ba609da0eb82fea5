// velmora-screen-grab WINDOW_ID OUT.png: writes what the X server shows of one window (its
// client area, as the screen shows it) to a PNG file, for tests that look at the shipped
// program from outside. Uses the X server of $DISPLAY.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora-screen-grab WINDOW_ID OUT.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    bool ok = false;
    const WId window = QString::fromLocal8Bit(argv[1]).toULongLong(&ok, 0);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!ok || !screen) {
        std::fprintf(stderr, "velmora-screen-grab: no window id or no screen\n");
        return 2;
    }
    const QImage image = screen->grabWindow(window).toImage();
    if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "velmora-screen-grab: cannot grab window %s\n", argv[1]);
        return 1;
    }
    return 0;
}
