/*
 * Turns what the window shows of an entry into the texts of an Anki note, and names its recording
 * and the search that finds it again. build_card fills the fields in enum order, passing page text
 * and typed input through escape_html and letting card_table_html add the markup of the table. The
 * templates and the CSS refer to the same field names and class names, so a name changed in one
 * place has to change in the others. Nothing here does I/O or keeps state: each function works
 * from its arguments and the constants of the header.
 */
#include "anki/anki_card.h"

#include "text/unicode_text.h"

#include <algorithm>

namespace velmora::anki {

QString escape_html(QStringView text)
{
    QString escaped;
    // The extra eighth is a guess at the room the references need; a text with more of them makes
    // the string grow.
    escaped.reserve(text.size() + text.size() / 8);
    // Each character of the source is looked at once, so the & of a reference just written is not
    // escaped again. Text that is already escaped does get a second layer: &lt; becomes &amp;lt;,
    // which shows as the four characters that were typed. Surrogate halves fall to the default
    // case and stay paired.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += QLatin1String("&amp;");
            break;
        case u'<':
            escaped += QLatin1String("&lt;");
            break;
        case u'>':
            escaped += QLatin1String("&gt;");
            break;
        case u'"':
            escaped += QLatin1String("&quot;");
            break;
        case u'\'':
            escaped += QLatin1String("&#39;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString card_headword(const CardSource &source)
{
    if (!source.headword)
        return source.input;
    if (source.headword->sense.isEmpty())
        return source.headword->headword;
    return source.headword->headword + u' ' + source.headword->sense;
}

namespace {

// The number of columns that hold something in some row.
qsizetype used_columns(const table::BuiltTable &table)
{
    // Each row is read from its right end down to the widest column found so far. Rows (a, empty,
    // empty) and (a, b, empty) raise the count to 1 and then 2. An empty column between filled
    // ones still counts, and a cell holding just a space is not empty here. Without rows the
    // result is 0.
    qsizetype used = 0;
    for (const table::ViewRow &row : table.rows)
        for (qsizetype i = qsizetype(row.cells.size()); i > used; --i)
            if (!row.cells[std::size_t(i - 1)].isEmpty()) {
                used = i;
                break;
            }
    return used;
}

}  // namespace

QString card_table_html(const table::BuiltTable &table)
{
    // One width for the whole table keeps the rows aligned. Cells and styles are indexed up to it
    // without a bounds check, so each row needs at least that many of both.
    const qsizetype columns = used_columns(table);
    QString html = QStringLiteral("<table class=\"velmora-table\" border=\"1\">");
    for (const table::ViewRow &row : table.rows) {
        const QLatin1String tag = row.is_header ? QLatin1String("th") : QLatin1String("td");
        html += QLatin1String("<tr>");
        for (qsizetype i = 0; i < columns; ++i) {
            const std::size_t at = std::size_t(i);
            // A tab or line end inside a cell would split the import file's line (the builder
            // writes none).
            const QString text = escape_html(row.cells[at].simplified());
            if (row.styles[at] == table::CellStyle::QueryMatch)
                html += u'<' + tag
                    + QLatin1String(" class=\"velmora-match\" style=\"background-color:gold;color:black\"><b>") + text
                    + QLatin1String("</b></") + tag + u'>';
            else
                html += u'<' + tag + u'>' + text + QLatin1String("</") + tag + u'>';
        }
        html += QLatin1String("</tr>");
    }
    return html + QLatin1String("</table>");
}

QString sound_field(const QString &file_name)
{
    // An empty name must give an empty field, since "[sound:]" would be a reference to no file.
    return file_name.isEmpty() ? QString() : QStringLiteral("[sound:") + file_name + u']';
}

Card build_card(const CardSource &source, const QString &sound_file)
{
    Card card;
    // The fields are assigned by index below, so the list has to be at its full length first. The
    // enum's order must stay that of FIELD_NAMES, because note_json pairs the two by position.
    card.fields.resize(FIELD_COUNT);
    card.fields[Headword] = escape_html(card_headword(source));
    card.fields[Input] = escape_html(source.input);
    QStringList names;
    // Names are escaped one by one, before joining; the separator has no character that needs it.
    for (const QString &name : source.form_names)
        names << escape_html(name);
    card.fields[Forms] = names.join(FORMS_SEPARATOR);
    card.fields[HeadwordLine] = escape_html(source.headword_text);
    card.fields[Table] = card_table_html(source.table);
    // With no sound file this stays empty; CardAdder fills it later, once Anki has said under
    // which name it stored the recording.
    card.fields[Recording] = sound_field(sound_file);
    return card;
}

QString recording_file_name(const QString &lemma, const QByteArray &content_type)
{
    constexpr qsizetype max_stem = 60;
    QString stem = QStringLiteral("velmora_");
    for (const QChar c : text::strip_accents(lemma)) {
        // The prefix counts towards the limit: its 8 characters leave 52 for the lemma. The
        // extension comes on top, so the longest name has 64. A space becomes '_', as in "а б",
        // which gives velmora_а_б.
        if (stem.size() >= max_stem)
            break;
        // Letters and digits of any script are fine in Anki's media folder; a surrogate half
        // or a mark on its own is not a letter and goes too.
        stem += (c.isLetterOrNumber() || c == u'-' || c == u'_') ? c : QChar(u'_');
    }
    // Parameters after the semicolon are dropped and case is ignored, so "Audio/Ogg; codecs=opus"
    // is compared as "audio/ogg" and gives .ogg. An empty type matches nothing and keeps .mp3.
    const qsizetype semicolon = content_type.indexOf(';');
    const QByteArray type = (semicolon < 0 ? content_type : content_type.left(semicolon)).trimmed().toLower();
    QString extension = QStringLiteral(".mp3");
    if (type == "audio/ogg" || type == "audio/vorbis" || type == "audio/opus")
        extension = QStringLiteral(".ogg");
    else if (type == "audio/wav" || type == "audio/x-wav" || type == "audio/wave")
        extension = QStringLiteral(".wav");
    else if (type == "audio/mp4" || type == "audio/aac" || type == "audio/x-m4a")
        extension = QStringLiteral(".m4a");
    return stem + extension;
}

bool is_plain_media_name(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    // A ']' would end the [sound:] reference early, and a separator would point outside the flat
    // media folder. The control category includes tab and line ends, which would break a line of
    // an import file.
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == u'/' || c == u'\\' || c == u']' || c.category() == QChar::Other_Control;
    });
}

namespace {

// One search term in double quotes: within it Anki reads '\\' and '"' as escapes and '*' and
// '_' as wildcards, so those are escaped; everything else (spaces, parentheses, colons after
// the field's own) is taken as written.
QString quoted_term(const QString &term)
{
    // The backslash goes before the character it escapes, so a_b becomes "a\_b", quotes included.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : term) {
        if (c == u'\\' || c == u'"' || c == u'*' || c == u'_')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

}  // namespace

// Both terms must match, as Anki joins terms separated by a space with "and". The field name and
// its colon sit inside the quotes with the value, so a headword of several words stays one term. A
// card without fields gives an empty value rather than an index error.
QString browse_query(const Card &card)
{
    // The field as stored (escaped HTML): Anki searches a field's content as it is kept.
    return quoted_term(QStringLiteral("note:") + NOTE_TYPE) + u' '
        + quoted_term(FIELD_NAMES[Headword] + u':' + card.fields.value(Headword));
}

QString front_template()
{
    // arg() replaces just the %1 and %2 markers; the double braces around them stay and become
    // Anki's field references, such as {{見出し語}}.
    return QStringLiteral("<div class=\"velmora-headword\">{{%1}}</div>\n<div class=\"velmora-line\">{{%2}}</div>")
        .arg(FIELD_NAMES[Headword], FIELD_NAMES[HeadwordLine]);
}

QString back_template()
{
    // {{FrontSide}} is Anki's name for the rendered front, and the id "answer" is the place it
    // scrolls to when the card is turned. The table stands without a div of its own, its field
    // being a whole <table> already.
    return QStringLiteral("{{FrontSide}}\n<hr id=answer>\n<div class=\"velmora-input\">{{%1}}</div>\n"
                          "<div class=\"velmora-forms\">{{%2}}</div>\n{{%3}}\n<div>{{%4}}</div>")
        .arg(FIELD_NAMES[Input], FIELD_NAMES[Forms], FIELD_NAMES[Table], FIELD_NAMES[Recording]);
}

QString note_css()
{
    // CardAdder sends this just when it creates the note type, so a change here does not reach a
    // collection that already has it.
    return QStringLiteral(".card { font-family: Arial, sans-serif; font-size: 20px; text-align: center; }\n"
                          ".velmora-headword { font-size: 32px; }\n"
                          ".velmora-line, .velmora-forms { font-size: 16px; }\n"
                          ".velmora-table { margin: 12px auto; border-collapse: collapse; font-size: 16px; }\n"
                          ".velmora-table td, .velmora-table th { padding: 2px 8px; }\n"
                          ".velmora-match { background-color: gold; color: black; }\n");
}

}  // namespace velmora::anki
