#pragma once
// Up and Down in the input field: earlier inputs come back as in a shell. The text being
// typed is kept aside while the user walks through the earlier ones.

#include <QString>
#include <QStringList>
#include <optional>

namespace velmora::lookup {

class InputRecall {
public:
    // A submitted input; the same text as the newest one is not stored twice.
    void add(const QString &input);

    // The text to put into the field, or nothing when there is nowhere further to go.
    std::optional<QString> older(const QString &current_text);
    std::optional<QString> newer();

private:
    QStringList inputs_;
    qsizetype pos_ = 0;  // == inputs_.size(): the text being typed
    QString draft_;
};

}  // namespace velmora::lookup
