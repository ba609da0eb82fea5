#pragma once
// The clipboard watch: while on, every new text copied by another program goes into the
// input field, ready for a lookup. It never starts a lookup itself.
//
// It reads the clipboard only when the clipboard says it changed (QClipboard::dataChanged;
// platforms that report other programs' copies only when the application becomes active
// report them then, and the watch looks again at that moment), never on a timer: a large
// text on the clipboard costs nothing while it stays there. Of a new text it keeps at most
// the first MAX_TAKEN_CHARS characters (of at most 64 KiB read), and only the one copy it put into the entry.
//
// What the program itself put on the clipboard (a cell, the whole table, the headword line)
// is not taken: the platform says that the program owns the clipboard, and the program's
// own copies also carry OWN_COPY_FORMAT, for platforms that name no owner.

#include <QObject>
#include <QString>

class QLineEdit;
class QMimeData;
class QPushButton;

namespace velmora::ui {

class ClipboardWatch : public QObject {
    Q_OBJECT
public:
    // The entry takes one word; 1,024 characters are more than any copied word with its
    // surroundings, and far less than what a user may have copied. (An entry holding its
    // own limit of 32,767 characters costs a percent of a core to keep its cursor blinking,
    // measured by bench/bench_clipboard_watch.)
    static constexpr qsizetype MAX_TAKEN_CHARS = 1024;
    // The MIME type that marks the program's own copies.
    static inline const QString OWN_COPY_FORMAT = QStringLiteral("application/x-org.velmora.declension.own-copy");
    // Marks `data` as the program's own copy, before it goes on the clipboard.
    static void mark_own_copy(QMimeData &data);

    // `button` is the window's clipboard button, `entry` the input field the texts go to.
    ClipboardWatch(QPushButton *button, QLineEdit *entry, QObject *parent = nullptr);

    void toggle_clipboard();
    // Takes the clipboard's text into the entry if it is new and another program's.
    void check_clipboard();

    bool clipboard_on() const { return clipboard_on_; }
    const QString &last_clipboard() const { return last_clipboard_; }
    // How many times the clipboard's contents were read (for tests and measurements).
    int reads() const { return reads_; }

private:
    QPushButton *button_;
    QLineEdit *entry_;
    bool clipboard_on_ = false;
    QString last_clipboard_;  // the last text taken into the entry, cut and trimmed
    int reads_ = 0;
};

}  // namespace velmora::ui
