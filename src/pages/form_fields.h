#pragma once
// Ordered form fields and their application/x-www-form-urlencoded body.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <utility>

namespace velmora::pages {

class FormFields {
public:
    // A name already present keeps its position and takes the new value; others are appended.
    void set(const QString &name, const QString &value);
    // Room for `count` calls of set().
    void reserve(qsizetype count) { sets_.reserve(count); }
    // The fields in order, each name once.
    QList<std::pair<QString, QString>> items() const;
    QByteArray encoded() const;  // name=value&... in field order

private:
    // Every set() in turn; the fields are worked out when asked for, in one pass, rather than
    // looked up in an index on every set(): a page may hold a hundred thousand hidden inputs.
    QList<std::pair<QString, QString>> sets_;
};

// UTF-8; A-Z a-z 0-9 _ . - ~ kept; space as '+'; every other byte as %XX (upper-case hex).
QByteArray form_encode(QStringView text);

}  // namespace velmora::pages
