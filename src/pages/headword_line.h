#pragma once
// The headword line that opens the declension service's article: the headword with its stress
// (class word_style), its grammar (gram_style, "– іменник чоловічого роду"), the sense note
// (comment_style, "(будівля)") and, for a word without forms, the note «незмінювана словникова
// одиниця». Read as the page writes them; glossing and layout are the table's business.

#include "html/page.h"

#include <QString>
#include <optional>

namespace velmora::pages {

// A part longer than this is cut and ends in "…": a hostile page can put millions of letters in
// a headword, and the line is laid out in one label.
inline constexpr qsizetype MAX_HEADWORD_PART_CHARS = 200;

struct HeadwordLine {
    QString headword;           // stress marks kept, spaces normalised, never empty
    QString grammar;            // the leading dash taken off; empty when the page has none
    QString sense;              // the sense note as written, parentheses kept; may be empty
    bool indeclinable = false;  // the article says the word has no forms
    bool operator==(const HeadwordLine &) const = default;
};

// The article's headword line; nullopt when the page has no headword (or an empty one).
// Linear in the page: three first-match searches, one search for the notes and one pass for
// all their texts.
std::optional<HeadwordLine> read_headword_line(const html::Page &page);

}  // namespace velmora::pages
