// Reference windows for bench_startup: what a Qt Widgets window showing the program's first
// frame costs at the least. Each is one QLabel at the size given by bench_startup, which takes
// it from the program's own first frame.
//
//   top-bar     the top bar's texts in its font (Arial 18 bold, whose Japanese glyphs come from
//               the system's CJK font): the lightest window with Japanese text
//   matched     every text of the program's first frame, each in the font the window draws it
//               in, so that the label loads the same font faces and shapes the same texts:
//               the top bar (Arial 18 bold), the clipboard and pronunciation buttons with their
//               emoji (Arial 14), the empty table's line (Arial 16) and the empty status line
//               (the default font)
//   connected   matched, and after its first frame the two TLS connections the program keeps
//               warm: one to each dictionary's host, kept open while the label idles
//   plain       the texts of matched in plain QLabels, one per font, in one window: the same
//               faces without Qt's rich-text engine (which the program's table view uses, and
//               one QLabel with several fonts needs)
//
// Usage: startup_label_window WIDTHxHEIGHT [top-bar|matched|connected|plain]

#include "ui/messages.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <utility>

namespace {

// The window's own texts and fonts (src/ui/main_window.cpp, src/ui/table_view.cpp); an empty
// line is a no-break space, which needs the font's metrics but draws nothing, as the empty
// entry, table and status line do.
QString matched_text()
{
    namespace messages = velmora::ui::messages;
    return QStringLiteral("<p style='font-family:Arial; font-size:18pt; font-weight:bold'>%1 %2</p>"
                          "<p style='font-family:Arial; font-size:14pt'>%3 %4</p>"
                          "<p style='font-family:Arial; font-size:16pt'>&nbsp;</p>"
                          "<p>&nbsp;</p>")
        .arg(messages::word_label.toHtmlEscaped(), messages::fetch_button.toHtmlEscaped(),
             messages::clipboard_off.toHtmlEscaped(), messages::audio_button.toHtmlEscaped());
}

QString top_bar_text()
{
    return velmora::ui::messages::word_label + u' ' + velmora::ui::messages::fetch_button;
}

// The two hosts the program connects to after its first frame (src/services/service_config.cpp).
const char *const dictionary_hosts[] = {"slovnyk.ua", "lcorp.ulif.org.ua"};

class ReferenceLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> after_first_frame;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (after_first_frame)
            QTimer::singleShot(0, this, std::exchange(after_first_frame, {}));
    }
};

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QSize size(640, 480);
    if (argc > 1) {
        const QList<QByteArray> parts = QByteArray(argv[1]).split('x');
        if (parts.size() == 2)
            size = QSize(parts[0].toInt(), parts[1].toInt());
    }
    const QByteArray kind = argc > 2 ? QByteArray(argv[2]) : QByteArray("top-bar");
    if (kind != "top-bar" && kind != "matched" && kind != "connected" && kind != "plain") {
        std::fprintf(stderr, "usage: startup_label_window WIDTHxHEIGHT [top-bar|matched|connected|plain]\n");
        return 2;
    }
    if (kind == "plain") {
        namespace messages = velmora::ui::messages;
        QWidget window;
        auto *lines = new QVBoxLayout(&window);
        const auto add = [lines](const QString &text, int points, bool bold) {
            auto *line = new QLabel(text);
            if (points) {
                QFont font(QStringLiteral("Arial"), points);
                font.setBold(bold);
                line->setFont(font);
            }
            lines->addWidget(line);
        };
        add(top_bar_text(), 18, true);
        add(messages::clipboard_off + u' ' + messages::audio_button, 14, false);
        add(QStringLiteral("\u00a0"), 16, false);
        add(QStringLiteral("\u00a0"), 0, false);
        window.resize(size);
        window.show();
        return app.exec();
    }

    ReferenceLabel label;
    if (kind == "top-bar") {
        label.setText(top_bar_text());
        QFont font(QStringLiteral("Arial"), 18);
        font.setBold(true);
        label.setFont(font);
    } else {
        label.setTextFormat(Qt::RichText);
        label.setText(matched_text());
    }

    QNetworkAccessManager network;
    if (kind == "connected") {
        label.after_first_frame = [&network] {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
            for (const char *host : dictionary_hosts)
                network.connectToHostEncrypted(QString::fromLatin1(host), 443, tls);
        };
    }
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.resize(size);
    label.show();
    return app.exec();
}
