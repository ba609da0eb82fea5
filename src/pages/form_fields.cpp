#include "pages/form_fields.h"

#include "text/first_occurrences.h"

#include <algorithm>
#include <vector>

namespace velmora::pages {

void FormFields::set(const QString &name, const QString &value) { sets_.append({name, value}); }

QList<std::pair<QString, QString>> FormFields::items() const
{
    QList<QStringView> names;
    names.reserve(sets_.size());
    for (const auto &set : sets_)
        names.append(set.first);
    const std::vector<qsizetype> first = text::first_occurrences(names);

    // position[i]: where the field of sets_[i]'s name stands, for the first set() of a name.
    std::vector<qsizetype> position(first.size());
    QList<std::pair<QString, QString>> fields;
    fields.reserve(sets_.size());
    for (qsizetype i = 0; i < sets_.size(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (first[at] == i) {
            position[at] = fields.size();
            fields.append(sets_[i]);
        } else {
            fields[position[static_cast<std::size_t>(first[at])]].second = sets_[i].second;
        }
    }
    return fields;
}

namespace {

bool is_unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.'
        || c == '-' || c == '~';
}

void append_encoded_byte(QByteArray &out, unsigned char c)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    if (is_unreserved(c)) {
        out += static_cast<char>(c);
    } else if (c == ' ') {
        out += '+';
    } else {
        const char escape[] = {'%', hex[c >> 4], hex[c & 0x0F]};
        out.append(escape, 3);
    }
}

// Appends the form encoding of `text` to `out`. ASCII, the whole of an ASP.NET page's own
// fields, is encoded as it stands; other text goes through UTF-8 first.
void append_form_encoded(QByteArray &out, QStringView text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        for (const QChar c : text)
            append_encoded_byte(out, static_cast<unsigned char>(c.unicode()));
        return;
    }
    for (const char c : text.toUtf8())
        append_encoded_byte(out, static_cast<unsigned char>(c));
}

}  // namespace

QByteArray FormFields::encoded() const
{
    const QList<std::pair<QString, QString>> fields = items();
    qsizetype size = 0;
    for (const auto &[name, value] : fields)
        size += name.size() + value.size() + 2;
    QByteArray body;
    body.reserve(size);  // enough for ASCII without escapes; grows for the rest
    for (const auto &[name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        append_form_encoded(body, name);
        body += '=';
        append_form_encoded(body, value);
    }
    return body;
}

QByteArray form_encode(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() * 3);
    append_form_encoded(out, text);
    return out;
}

}  // namespace velmora::pages
