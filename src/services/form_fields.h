#pragma once
// Ordered form fields and their application/x-www-form-urlencoded body.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <utility>

namespace velmora::services {

class FormFields {
public:
    // A name already present keeps its position and takes the new value; others are appended.
    void set(const QString &name, const QString &value);
    // Room for `count` fields, so that a form of many fields is filled without rehashing.
    void reserve(qsizetype count);
    const QList<std::pair<QString, QString>> &items() const { return items_; }
    QByteArray encoded() const;  // name=value&... in field order

private:
    QList<std::pair<QString, QString>> items_;
    QHash<QString, qsizetype> index_;  // name -> position in items_
};

// UTF-8; A-Z a-z 0-9 _ . - ~ kept; space as '+'; every other byte as %XX (upper-case hex).
QByteArray form_encode(QStringView text);

}  // namespace velmora::services
