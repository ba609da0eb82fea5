#pragma once
// The words of a Hunspell word list (.dic), looked up in place: the file is mapped, not
// read into memory, and only an index of where each word starts (four bytes a word) is kept,
// sorted by the word's bytes. A lookup touches a few pages of the file; the rest of it stays
// out of the program's memory.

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
// has flags, the added word, or nothing.
using HiddenHomonym = std::function<std::optional<QByteArray>(std::string_view word, bool has_flags)>;

class WordList {
public:
    // `ignored`: characters removed from every word, each in the file's encoding.
    static std::variant<std::unique_ptr<WordList>, GuesserError> open(const QString &path,
                                                                      const std::vector<QByteArray> &ignored,
                                                                      const HiddenHomonym &hidden_homonym = {});
    ~WordList();
    WordList(const WordList &) = delete;
    WordList &operator=(const WordList &) = delete;

    // Whether a line's word is `word` (bytes in the file's encoding), with `flag` among the
    // line's flags, or with any flags or none when `flag` is 0.
    bool contains(std::string_view word, char flag = 0) const;
    std::size_t size() const { return index_.size(); }

private:
    WordList() = default;
    std::string_view text_at(quint32 position) const;

    QFile file_;
    const char *mapped_ = nullptr;
    qint64 mapped_size_ = 0;
    // Words that lost ignored characters, and hidden homonyms, as "word/flags\n" lines; their
    // index positions start after the end of the file.
    QByteArray cleaned_;
    std::vector<quint32> index_;
};

}  // namespace velmora::analysis
