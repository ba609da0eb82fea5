#pragma once
// Showing text that came from outside (a server's reason phrase, a URL, a page's text) so
// that it can neither format itself nor grow a window past the screen: cut to a length, and
// never handed to Qt where Qt would take it for rich text.

#include <QString>

namespace velmora::ui {

// `text` whole when it has at most `max_chars` UTF-16 units; else its beginning and its end
// around "…" (never splitting a surrogate pair), `max_chars` long at most.
QString cut_in_the_middle(const QString &text, qsizetype max_chars);

// What a message box shows of a message: at most 600 characters on at most 12 lines, with a
// zero-width space (a place to break the line) in every run of 30 characters that has none, so
// that it wraps within the box. A longer message is cut in the middle, and then `details`
// holds it whole (up to 200,000 characters), for the box's scrolling details area; otherwise
// `details` is empty.
struct DialogText {
    QString shown;
    QString details;
};
DialogText dialog_text(const QString &message);

// A tooltip that shows `text` exactly as written: Qt takes a tooltip for rich text whenever
// Qt::mightBeRichText says so, so the text goes escaped into a paragraph that keeps its spaces
// and wraps (a run of 60 characters without a space is broken); cut to 2,000 characters.
QString plain_tooltip(const QString &text);

}  // namespace velmora::ui
