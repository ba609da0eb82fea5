// Placeholder until the main window lands: an empty window with the program's title.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("ウクライナ語変化表（変化形入力対応・同音異義語対応・発音機能付き）"));
    window.show();
    return app.exec();
}
