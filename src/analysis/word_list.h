#pragma once
// The words of a Hunspell word list (.dic), looked up in place: the file is mapped, not read
// into memory, and only an index of where each word starts (four bytes a word) is kept, sorted
// by the word's bytes. For uk_UA.dic that is 1.3 MiB. A lookup touches a few pages of the
// file; the rest of it stays out of the program's memory.

#include "analysis/guesser_error.h"
#include "platform/platform.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora::analysis {

// A word list larger than this is refused: no real one comes near it (uk_UA.dic is 8 MiB), and
// its index would hold four bytes for every word of it.
inline constexpr qint64 MAX_WORD_LIST_BYTES = qint64(64) << 20;

// The homonym that Hunspell adds, unseen, for a word of unusual capitals (ДонНУ gives Донну,
// ВАЗ with flags gives Ваз), so that a capitalised form finds it: given a word and whether it
// has flags, the added word, or nothing.
using HiddenHomonym = std::function<std::optional<QByteArray>(std::string_view word, bool has_flags)>;

class WordList {
public:
    // `ignored`: characters removed from every word, each in the file's encoding.
    static std::variant<std::unique_ptr<WordList>, GuesserError> open(const QString &path,
                                                                      const std::vector<QByteArray> &ignored,
                                                                      const HiddenHomonym &hidden_homonym = {});
    WordList(const WordList &) = delete;
    WordList &operator=(const WordList &) = delete;

    // Whether a line's word is `word` (bytes in the file's encoding), with `flag` among the
    // line's flags, or with any flags or none when `flag` is 0.
    bool contains(std::string_view word, char flag = 0) const;
    // The words looked up: the file's own, and those made while reading.
    std::size_t size() const { return index_.size(); }
    // Bytes the list holds in memory, beside the mapped file.
    std::size_t memory_bytes() const;

private:
    explicit WordList(platform::MappedFile file) : file_(std::move(file)) { }
    std::string_view text_at(quint32 position) const;

    platform::MappedFile file_;
    // Words that lost ignored characters, and hidden homonyms, as "word/flags\n" lines; their
    // positions in the index start after the end of the file.
    QByteArray made_;
    std::vector<quint32> index_;
};

}  // namespace velmora::analysis
