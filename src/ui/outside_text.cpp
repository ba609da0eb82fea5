#include "ui/outside_text.h"

#include <QStringList>

#include <algorithm>

namespace velmora::ui {

namespace {

constexpr qsizetype dialog_chars = 600;
constexpr qsizetype dialog_lines = 12;
constexpr qsizetype details_chars = 200'000;
constexpr qsizetype tooltip_chars = 2'000;
constexpr qsizetype tooltip_run = 60;
constexpr qsizetype dialog_run = 30;

// Moves `at` back off the low half of a surrogate pair.
qsizetype whole_code_point(const QString &text, qsizetype at)
{
    if (at > 0 && at < text.size() && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate())
        return at - 1;
    return at;
}

// CJK text may break between any two characters; other text only at spaces and hyphens.
bool breaks_anywhere(QChar c)
{
    switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
        return true;
    default:
        return false;
    }
}

// `text` with a zero-width space in every run of `run` characters that has no place to break
// a line: a message box wraps its text only where a line may break, and a long URL or word
// would make it as wide as the screen and clip the rest.
QString with_line_breaks(const QString &text, qsizetype run)
{
    QString out;
    out.reserve(text.size() + text.size() / run);
    qsizetype length = 0;
    for (const QChar c : text) {
        length = c.isSpace() || breaks_anywhere(c) || c == u'-' ? 0 : length + 1;
        if (length > run && !c.isLowSurrogate() && !c.isMark()) {
            out += QChar(0x200B);
            length = 1;
        }
        out += c;
    }
    return out;
}

}  // namespace

QString cut_in_the_middle(const QString &text, qsizetype max_chars)
{
    if (text.size() <= max_chars)
        return text;
    const QString ellipsis = QStringLiteral("…");
    const qsizetype keep = std::max<qsizetype>(max_chars - ellipsis.size(), 0);
    const qsizetype head = whole_code_point(text, keep - keep / 2);
    const qsizetype tail_start = text.size() - keep / 2;
    const qsizetype tail = tail_start < text.size() && text[tail_start].isLowSurrogate() ? tail_start + 1 : tail_start;
    return text.left(head) + ellipsis + text.mid(tail);
}

DialogText dialog_text(const QString &message)
{
    // QMessageBox caps its width and wraps, but its height follows the text.
    QString shown = cut_in_the_middle(message, dialog_chars);
    if (shown.count(u'\n') >= dialog_lines) {
        const QStringList lines = shown.split(u'\n');
        const qsizetype head = dialog_lines / 2;
        shown = lines.mid(0, head).join(u'\n') + QStringLiteral("\n…\n")
            + lines.mid(lines.size() - (dialog_lines - head - 1)).join(u'\n');
    }
    const QString details = shown == message ? QString() : cut_in_the_middle(message, details_chars);
    return {with_line_breaks(shown, dialog_run), details};
}

QString plain_tooltip(const QString &text)
{
    if (text.isEmpty())
        return {};
    // Qt wraps a rich tooltip at half the screen's width, but only between words: a run
    // without spaces is broken every tooltip_run characters.
    const QString cut = cut_in_the_middle(text, tooltip_chars);
    QString html = QStringLiteral("<p style=\"white-space:pre-wrap\">");
    qsizetype run = 0;
    for (const QChar c : cut) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > tooltip_run && !c.isLowSurrogate()) {
            html += QStringLiteral("<br>");
            run = 1;
        }
        switch (c.unicode()) {
        case u'<':
            html += QStringLiteral("&lt;");
            break;
        case u'>':
            html += QStringLiteral("&gt;");
            break;
        case u'&':
            html += QStringLiteral("&amp;");
            break;
        case u'"':
            html += QStringLiteral("&quot;");
            break;
        default:
            html += c;
        }
    }
    return html + QStringLiteral("</p>");
}

}  // namespace velmora::ui
