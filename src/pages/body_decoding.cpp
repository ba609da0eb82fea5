#include "pages/body_decoding.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace velmora::pages {

static QByteArray unquoted(QByteArray value)
{
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2).trimmed();
    return value;
}

QByteArray charset_of_content_type(const QByteArray &content_type)
{
    const QList<QByteArray> parts = content_type.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype eq = parts[i].indexOf('=');
        if (eq < 0)
            continue;
        if (parts[i].left(eq).trimmed().toLower() == "charset")
            return unquoted(parts[i].mid(eq + 1));
    }
    return {};
}

QByteArray charset_declared_in_page(const QByteArray &body)
{
    // Both <meta charset="..."> and <meta http-equiv="Content-Type" content="...; charset=...">
    // name the charset after the word "charset" inside a meta tag.
    static const QRegularExpression meta_charset(
        QStringLiteral(R"(<meta[^>]*?charset[ \t\r\n\f]*=[ \t\r\n\f]*["']?[ \t\r\n\f]*([A-Za-z0-9_.:\-]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(body.left(1024));
    const QRegularExpressionMatch match = meta_charset.match(head);
    if (!match.hasMatch())
        return {};
    return match.captured(1).toLatin1();
}

QString decode_body(const QByteArray &body, const QByteArray &content_type)
{
    QByteArray charset = charset_of_content_type(content_type);
    if (charset.isEmpty())
        charset = charset_declared_in_page(body);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData(), QStringConverter::Flag::Stateless);
        if (decoder.isValid())
            return decoder.decode(body);
    }
    // Stateless: a body that ends inside a multi-byte sequence ends in U+FFFD instead of
    // silently losing its last bytes.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return utf8.decode(body);
}

}  // namespace velmora::pages
