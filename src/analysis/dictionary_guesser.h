#pragma once
// The lemma guesser on a Hunspell dictionary of this machine (Debian's hunspell-uk:
// /usr/share/hunspell/uk_UA.aff and uk_UA.dic), read in place: it finds the stems that
// Hunspell's stem() finds, for dictionaries of single-level suffixes such as uk_UA, in about
// 1.5 MiB of memory, where Hunspell's own table of every word takes 38.

#include "analysis/affix_rules.h"
#include "analysis/guesser_error.h"
#include "analysis/lemma_guesser.h"
#include "analysis/word_list.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <variant>

namespace velmora::analysis {

// An affix file larger than this is refused: it is read whole, and no real one comes near it
// (uk_UA.aff is 0.2 MiB).
inline constexpr qint64 MAX_AFFIX_FILE_BYTES = qint64(16) << 20;

class DictionaryGuesser final : public LemmaGuesser {
public:
    // Reads the whole word list (for uk_UA, 330 000 words in about a tenth of a second), so
    // never on the window's thread; see GuesserLoader.
    static std::variant<std::unique_ptr<DictionaryGuesser>, GuesserError> open(const QString &aff_path,
                                                                               const QString &dic_path);
    // The Ukrainian dictionary of the first folder that holds both of its files; null when
    // none does or when it cannot be read (a refusal is warned of): the program then works
    // without the analyser.
    static std::unique_ptr<LemmaGuesser> load_from(const QStringList &dirs);
    // From the folders of platform::hunspell_dictionary_dirs().
    static std::unique_ptr<LemmaGuesser> load_system();

    // The word is read as a lookup reads it (text::extract_query_word: stress marks removed,
    // й and ї left whole, the typographic apostrophe made plain). When the word as written
    // gives nothing, its lower-case form is tried. The stems are lower-cased (a proper noun's
    // stem comes capitalised) and duplicates dropped. Nothing changes after open(), so calls
    // from several threads at once are safe.
    QStringList candidate_lemmas(const QString &word) const override;

    // The dictionary words that `word` is or may be a form of, as written in the dictionary
    // and in the order Hunspell's stem() gives them, duplicates included: the word itself,
    // then the stems of ever longer endings. A capitalised word is tried in lower case first,
    // an upper-case one as written, in lower case and capitalised, as Hunspell tries them.
    QStringList stems(const QString &word) const;

    // The character set that the .aff file names (SET), as Qt's converters know it.
    QString dictionary_encoding() const;

private:
    DictionaryGuesser(AffixRules rules, std::unique_ptr<WordList> words);
    // The stems of `word` spelled exactly so, appended to `found`.
    void add_stems_as_written(const std::u32string &word, QStringList &found) const;

    const AffixRules rules_;
    const std::unique_ptr<WordList> words_;
};

}  // namespace velmora::analysis
