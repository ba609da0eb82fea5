#pragma once
// A flashcard of the table shown, as Anki stores it: the fields of the note type
// «Velmora 変化表», each an HTML text, and the tags. Pure: the same card goes to AnkiConnect
// and, as one line, into a file that Anki imports.
//
// Anki shows a field as HTML in a web view with scripts enabled, so a field is markup, not
// text. Every text that came from a page (headword, grammar, sense note, cells) and the input
// as typed is escaped (& < > " ') before it goes into a field: a cell holding
// <img src=x onerror=alert(1)> makes a card that shows those characters and runs nothing. The
// only markup on a card is what this file writes itself: the table, its rows and cells, and
// the mark of a highlighted cell.

#include "pages/headword_line.h"
#include "table/declension_table.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace velmora::anki {

// The note type and its fields, as they are named in the learner's Anki collection. They are
// names of data in Anki, not texts of this program's window, and they never change: a note
// type of this name with other fields is not ours (NoteTypeFields).
inline const QString NOTE_TYPE = QStringLiteral("Velmora 変化表");
enum Field { Headword, Input, Forms, HeadwordLine, Table, Recording, FIELD_COUNT };
inline const QStringList FIELD_NAMES = {
    QStringLiteral("見出し語"), QStringLiteral("入力形"), QStringLiteral("語形"),
    QStringLiteral("見出し行"), QStringLiteral("変化表"), QStringLiteral("発音"),
};
inline const QStringList TAGS = {QStringLiteral("velmora"), QStringLiteral("ukrainian")};
// Between the names of the forms on the card (as the window's forms line has them).
inline const QString FORMS_SEPARATOR = QStringLiteral(" ／ ");

// What the window shows of an entry, the facts a card is made of.
struct CardSource {
    std::optional<pages::HeadwordLine> headword;
    QString headword_text;   // the headword line as shown (table::headword_text), "" for none
    QString input;           // as typed, trimmed
    QStringList form_names;  // the names of the form the input is, in the table's order
    table::BuiltTable table;
};

struct Card {
    QStringList fields;  // FIELD_COUNT HTML texts, in the order of FIELD_NAMES
    QStringList tags = TAGS;
    bool operator==(const Card &) const = default;
};

// `text` with & < > " and ' written as character references.
QString escape_html(QStringView text);

// The first field, which Anki checks for duplicates: the headword with its stress and, when
// the article has one, its sense note, so that same-spelled entries make different notes
// («за́мок (будівля)»). Plain text, not escaped. Without a headword line, the input.
QString card_headword(const CardSource &source);

// The table as one HTML <table>: a header row's cells in <th>, the others in <td>, every text
// escaped; a cell that holds the input (CellStyle::QueryMatch) has the class velmora-match, a
// gold background of its own (for note types without our styling) and its text in <b>.
// Columns empty in every row at the end are left out, as in the copied table.
QString card_table_html(const table::BuiltTable &table);

// The card; `sound_file` is the recording's file name in Anki's media folder, "" for none
// (the field is then empty).
Card build_card(const CardSource &source, const QString &sound_file = QString());

// The 発音 field for a file in Anki's media folder.
QString sound_field(const QString &file_name);

// A file name for the recording of `lemma` that Anki's media folder accepts on every system:
// "velmora_" and the lemma without stress marks, each character other than a letter, a digit,
// '-' or '_' made '_', at most 60 characters, then the extension for `content_type`
// (".mp3" for audio/mpeg and for a type it does not know).
QString recording_file_name(const QString &lemma, const QByteArray &content_type);

// Whether `name` is a plain file name that a [sound:] reference can name: not empty, no path
// separator, no ']' or control character, not "." or "..".
bool is_plain_media_name(const QString &name);

// The search that shows a card's note in Anki's browser: its note type and its first field,
// each quoted, with '\\', '"', '*' and '_' escaped as Anki's search syntax requires.
QString browse_query(const Card &card);

// The card template and styling of the note type: the front shows 見出し語 and 見出し行, the
// back everything.
QString front_template();
QString back_template();
QString note_css();

}  // namespace velmora::anki
