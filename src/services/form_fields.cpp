/*
 * Collects form fields in insertion order and percent-encodes them into a request body. The list
 * holds the order and the hash finds a name's position in it; no field is ever removed, so stored
 * positions stay valid.
 */
#include "services/form_fields.h"

namespace velmora::services {

void FormFields::set(const QString &name, const QString &value)
{
    // One probe: a new name gets the next position, a known one keeps its own.
    const qsizetype known = index_.size();
    qsizetype &position = index_[name];
    if (index_.size() == known) {
        items_[position].second = value;
        return;
    }
    // Taken before the append, the size is the new item's index: 0 for the first field.
    position = items_.size();
    items_.append({name, value});
}

void FormFields::reserve(qsizetype count)
{
    items_.reserve(count);
    index_.reserve(count);
}

QByteArray FormFields::encoded() const
{
    QByteArray body;
    for (const auto &[name, value] : items_) {
        // Even a field with empty name and value adds "=", so only the first one goes without a
        // separator.
        if (!body.isEmpty())
            body += '&';
        body += form_encode(name);
        body += '=';
        body += form_encode(value);
    }
    return body;
}

static bool is_unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
        || c == '.' || c == '-' || c == '~';
}

QByteArray form_encode(QStringView text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        // Unsigned, because a negative char would give a negative index into hex.
        const auto c = static_cast<unsigned char>(ch);
        if (is_unreserved(c)) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // High half first: "é" is the bytes C3 A9 in UTF-8 and becomes %C3%A9.
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace velmora::services
