#pragma once
// The lemma guesser on Hunspell's morphological analysis with a system dictionary
// (Debian's hunspell-uk: /usr/share/hunspell/uk_UA.aff and uk_UA.dic).

#include "analysis/lemma_guesser.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <variant>

class Hunspell;

namespace velmora::analysis {

// Why a dictionary could not be opened, in English.
struct GuesserError {
    QString description;
};

// Where load_system() looks for uk_UA.aff and uk_UA.dic, in this order.
QStringList system_dictionary_dirs();

class HunspellGuesser final : public LemmaGuesser {
public:
    // Reads the dictionary (some 8 MB for uk_UA: about half a second and 40 MB of memory),
    // so never on the window's thread; see GuesserLoader.
    static std::variant<std::unique_ptr<HunspellGuesser>, GuesserError> open(const QString &aff_path,
                                                                             const QString &dic_path);
    // The Ukrainian dictionary of the first folder that holds both of its files; null when
    // none does or when it cannot be read: the program then works without the analyser.
    static std::unique_ptr<LemmaGuesser> load_from(const QStringList &dirs);
    static std::unique_ptr<LemmaGuesser> load_system();

    ~HunspellGuesser() override;

    // The word is read as a lookup reads it (text::extract_query_word: stress marks removed,
    // й and ї left whole, the typographic apostrophe made plain). When the word as written
    // gives nothing, its lower-case form is tried. The stems Hunspell gives are lower-cased
    // (a proper noun's stem comes capitalised) and duplicates dropped.
    // A Hunspell object keeps the state of a check in its members, so it is not safe to use
    // from two threads at once: calls take turns on a mutex.
    QStringList candidate_lemmas(const QString &word) const override;

    // The character set that the .aff file names (SET), as Hunspell reports it.
    QString dictionary_encoding() const;

private:
    HunspellGuesser(std::unique_ptr<Hunspell> hunspell, const QByteArray &encoding);
    // Hunspell's stems of `word` converted to UTF-16, lower-cased, without duplicates.
    QStringList stems_of(const QString &word) const;

    mutable std::mutex mutex_;  // guards hunspell_, which keeps state between its calls
    std::unique_ptr<Hunspell> hunspell_;
    const QByteArray encoding_;
};

}  // namespace velmora::analysis
