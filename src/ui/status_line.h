#pragma once
// The status line: one line of text that never makes the window wider. A text longer than the
// line is shown elided in the middle; the whole text is in the tooltip (shown as plain text,
// cut to fit the screen) and, for screen readers, in the accessible description (the
// accessible name says what the line is).

#include <QLabel>
#include <QString>

namespace velmora::ui {

class StatusLine : public QLabel {
    Q_OBJECT
public:
    explicit StatusLine(QWidget *parent = nullptr);

    // Replaces the text; `full_text()` gives it back whole, `text()` gives what is shown.
    void set_full_text(const QString &text);
    QString full_text() const { return full_text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void show_elided();

    QString full_text_;
};

}  // namespace velmora::ui
