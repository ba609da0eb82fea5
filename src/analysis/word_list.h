#pragma once
// The words of a Hunspell word list (.dic), looked up in place: the file is mapped, not read
// into memory. Word lists are sorted, nearly always in the order of word_order.h, so the words
// that keep that order are found from a sparse sample of them (every 32nd line's position) and
// a short scan of the file; the few that break it, and the words made while reading, are
// found in an index of their own, sorted by bytes. The hidden homonym of a word in order is
// not made: it is equal to its word in that order, so the scan finds the word and asks for its
// homonym then. For uk_UA.dic the whole index is under 50 kB. A lookup touches a few pages of the file; the rest of it stays out of the program's
// memory.

#include "analysis/guesser_error.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora::analysis {

// The homonym that Hunspell adds, unseen, for a word of unusual capitals (ДонНУ gives Донну,
// ВАЗ with flags gives Ваз), so that a capitalised form finds it: given a word and whether it
// has flags, the added word, or nothing. It differs from its word only in capitals. The list
// keeps it and asks it on lookups, so it must hold nothing that the list outlives.
using HiddenHomonym = std::function<std::optional<QByteArray>(std::string_view word, bool has_flags)>;

class WordList {
public:
    // `ignored`: characters removed from every word, each in the file's encoding; `utf8`: whether
    // the file is in UTF-8 (else in an 8-bit character set).
    static std::variant<std::unique_ptr<WordList>, GuesserError> open(const QString &path,
                                                                      const std::vector<QByteArray> &ignored,
                                                                      bool utf8,
                                                                      const HiddenHomonym &hidden_homonym = {});
    ~WordList();
    WordList(const WordList &) = delete;
    WordList &operator=(const WordList &) = delete;

    // Whether a line's word is `word` (bytes in the file's encoding), with `flag` among the
    // line's flags, or with any flags or none when `flag` is 0.
    bool contains(std::string_view word, char flag = 0) const;
    // The words looked up: the file's own, and those made while reading. Of them, how many are
    // out of the list's order or made (the hidden homonyms of words in order are not made).
    std::size_t size() const { return size_; }
    std::size_t out_of_order() const { return others_.size(); }
    // Bytes the list holds in memory, beside the mapped file.
    std::size_t memory_bytes() const;

private:
    struct Entry {
        quint32 position;
        quint32 length;  // of the word
    };

    WordList() = default;
    // Keeps a line made while reading after the end of the file, and its entry in `others`;
    // false when there is no room.
    bool add_made(const QByteArray &word, std::string_view flags, std::vector<Entry> &others);
    std::string_view text_at(quint32 position) const;
    bool in_order_contains(std::string_view word, char flag) const;
    // Whether the hidden homonym of `word`, a line in order, is worked out on lookups rather
    // than made while reading: when the list's order folds the word's capitals.
    bool homonym_on_lookup(std::string_view word) const;
    bool others_contain(std::string_view word, char flag) const;

    QFile file_;
    const char *mapped_ = nullptr;
    qint64 mapped_size_ = 0;
    bool utf8_ = true;
    HiddenHomonym hidden_homonym_;
    std::size_t size_ = 0;
    // The lines in order: every 32nd one's position, and the stretches of lines between them
    // that are not in order (or not words as they stand), as [start, end) positions to skip.
    std::vector<quint32> samples_;
    std::vector<std::pair<quint32, quint32>> skipped_;
    // Words that lost ignored characters, and the hidden homonyms of words out of order (or of
    // letters the order does not fold), as "word/flags\n" lines; their positions start after
    // the end of the file.
    QByteArray made_;
    // The words out of order, and the made ones, sorted by bytes.
    std::vector<quint32> others_;
};

}  // namespace velmora::analysis
