#pragma once
// Reading the lemma service's search page: the headwords a word form belongs to, with a
// pronunciation recording where one exists. Pure.

#include "html/page.h"

#include <QStringList>
#include <QUrl>
#include <optional>

namespace velmora::pages {

// The longest word taken as a lemma. Ukrainian words stay well under 40 letters.
inline constexpr qsizetype MAX_LEMMA_CHARS = 64;

struct LemmaPage {
    QStringList lemmas;             // distinct, lower case, in heading order
    std::optional<QUrl> audio_url;  // http or https only
};

// Reads a search result page; `root` resolves a relative recording address.
LemmaPage read_lemma_page(const html::Page &page, const QUrl &root);

}  // namespace velmora::pages
