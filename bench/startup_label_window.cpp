// Reference windows for bench_startup: what a Qt Widgets window showing the program's first
// frame costs at the least. Each has the size given by bench_startup, which takes it from the
// program's own first frame, and all but plain are one QLabel.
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
#include <optional>
#include <utility>

namespace {

// The window's own texts and fonts (src/ui/main_window.cpp, src/ui/table_view.cpp); an empty
// line is a no-break space, which needs the font's metrics but draws nothing, as the empty
// entry, table and status line do.
namespace messages = velmora::ui::messages;

QString top_bar_text() { return messages::word_label + u' ' + messages::fetch_button; }

QString tools_text() { return messages::clipboard_off + u' ' + messages::audio_button; }

QString matched_text()
{
    return QStringLiteral("<p style='font-family:Arial; font-size:18pt; font-weight:bold'>%1</p>"
                          "<p style='font-family:Arial; font-size:14pt'>%2</p>"
                          "<p style='font-family:Arial; font-size:16pt'>&nbsp;</p>"
                          "<p>&nbsp;</p>")
        .arg(top_bar_text().toHtmlEscaped(), tools_text().toHtmlEscaped());
}

QFont arial(int points, bool bold = false)
{
    QFont font(QStringLiteral("Arial"), points);
    font.setBold(bold);
    return font;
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
        QWidget window;
        auto *lines = new QVBoxLayout(&window);
        const auto add = [lines](const QString &text, const std::optional<QFont> &font) {
            auto *line = new QLabel(text);
            if (font)
                line->setFont(*font);
            lines->addWidget(line);
        };
        add(top_bar_text(), arial(18, true));
        add(tools_text(), arial(14));
        add(QStringLiteral("\u00a0"), arial(16));
        add(QStringLiteral("\u00a0"), std::nullopt);  // the default font
        window.resize(size);
        window.show();
        return app.exec();
    }

    ReferenceLabel label;
    if (kind == "top-bar") {
        label.setText(top_bar_text());
        label.setFont(arial(18, true));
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
