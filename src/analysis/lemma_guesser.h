#pragma once
// Guessing a word's dictionary forms on this machine, without asking the lemma service.

#include <QString>
#include <QStringList>

namespace velmora::analysis {

// Words longer than this (in UTF-16 units) get no candidates: Ukrainian words stay well
// under 40 letters, and a long input must not cost the analyser anything.
inline constexpr qsizetype MAX_WORD_CHARS = 64;

class LemmaGuesser {
public:
    virtual ~LemmaGuesser() = default;

    // The lemmas that `word` may be a form of: distinct, lower case, in the analyser's
    // order; empty when the analyser does not know the word. Safe to call from any thread.
    virtual QStringList candidate_lemmas(const QString &word) const = 0;
};

}  // namespace velmora::analysis
