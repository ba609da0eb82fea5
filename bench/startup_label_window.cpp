// The least a Qt Widgets window with Japanese text can cost: one QLabel in the font of the
// program's top bar (Arial 18 bold, whose Japanese glyphs come from the system's CJK font),
// at the size given by bench_startup, which takes it from the program's own first frame.
// Usage: startup_label_window WIDTHxHEIGHT

#include <QApplication>
#include <QFont>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QSize size(640, 480);
    if (argc > 1) {
        const QList<QByteArray> parts = QByteArray(argv[1]).split('x');
        if (parts.size() == 2)
            size = QSize(parts[0].toInt(), parts[1].toInt());
    }
    // The top bar's label and button texts (src/app/messages.h).
    QLabel label(QStringLiteral("単語: 取得"));
    QFont font(QStringLiteral("Arial"), 18);
    font.setBold(true);
    label.setFont(font);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.resize(size);
    label.show();
    return app.exec();
}
