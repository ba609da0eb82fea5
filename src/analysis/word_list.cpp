#include "analysis/word_list.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

namespace velmora::analysis {

namespace {

constexpr qint64 MAX_FILE_BYTES = qint64(1) << 30;

bool ends_word(char c) { return c == '/' || c == '\n' || c == '\r' || c == '\t' || c == ' '; }
bool ends_flags(char c) { return c == '\n' || c == '\r' || c == '\t' || c == ' '; }

std::string_view word_of(std::string_view line)
{
    std::size_t end = 0;
    while (end < line.size() && !ends_word(line[end]))
        ++end;
    return line.substr(0, end);
}

std::string_view flags_of_line(std::string_view line)
{
    const std::size_t slash = word_of(line).size();
    if (slash >= line.size() || line[slash] != '/')
        return {};
    std::size_t end = slash + 1;
    while (end < line.size() && !ends_flags(line[end]))
        ++end;
    return line.substr(slash + 1, end - slash - 1);
}

}  // namespace

WordList::~WordList()
{
    if (mapped_)
        file_.unmap(reinterpret_cast<uchar *>(const_cast<char *>(mapped_)));
}

std::string_view WordList::text_at(quint32 position) const
{
    if (position < mapped_size_)
        return std::string_view(mapped_ + position, std::size_t(mapped_size_ - position));
    const qsizetype at = qsizetype(position - mapped_size_);
    return std::string_view(cleaned_.constData() + at, std::size_t(cleaned_.size() - at));
}

std::variant<std::unique_ptr<WordList>, GuesserError> WordList::open(const QString &path,
                                                                     const std::vector<QByteArray> &ignored,
                                                                     const HiddenHomonym &hidden_homonym)
{
    const auto refuse = [&path](const QString &why) {
        return GuesserError{QStringLiteral("%1: %2").arg(path, why)};
    };
    std::unique_ptr<WordList> list(new WordList);
    list->file_.setFileName(path);
    if (!list->file_.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("cannot be read (%1)").arg(list->file_.errorString()));
    const qint64 size = list->file_.size();
    if (size <= 0)
        return refuse(QStringLiteral("is empty"));
    if (size >= MAX_FILE_BYTES)
        return refuse(QStringLiteral("is larger than a word list can be"));
    list->mapped_ = reinterpret_cast<const char *>(list->file_.map(0, size));
    if (!list->mapped_)
        return refuse(QStringLiteral("cannot be mapped (%1)").arg(list->file_.errorString()));
    list->mapped_size_ = size;
    const std::string_view all(list->mapped_, std::size_t(size));

    struct Entry {
        quint32 position;
        quint32 length;  // of the word
    };
    std::vector<Entry> entries;
    std::size_t line_start = all.find('\n');  // the first line only counts the words
    line_start = line_start == std::string_view::npos ? all.size() : line_start + 1;
    // The count is a good guess for the size, but it comes from the file: no more than the
    // number of lines the file can hold.
    const qulonglong count = QByteArray(all.data(), qsizetype(line_start)).trimmed().toULongLong();
    entries.reserve(std::size_t(std::min<qulonglong>(count, qulonglong(size) / 2)));
    while (line_start < all.size()) {
        std::size_t line_end = all.find('\n', line_start);
        if (line_end == std::string_view::npos)
            line_end = all.size();
        std::string_view line = all.substr(line_start, line_end - line_start);
        const quint32 position = quint32(line_start);
        line_start = line_end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty())
            continue;
        if (line.find_first_of(" \t") != std::string_view::npos)
            return refuse(QStringLiteral("has words with descriptions, which this reader does not follow"));
        const std::string_view word = word_of(line);
        if (word.empty())
            continue;
        if (word.back() == '\\')
            return refuse(QStringLiteral("has a word with an escaped slash, which this reader does not follow"));
        const std::string_view flags = flags_of_line(line);
        // A line of the list's own, or one made here, kept after the end of the file.
        const auto add_made = [&](const QByteArray &made) -> bool {
            const qint64 made_position = size + list->cleaned_.size();
            if (made_position + made.size() + qint64(flags.size()) + 2 >= MAX_FILE_BYTES)
                return false;
            entries.push_back({quint32(made_position), quint32(made.size())});
            list->cleaned_ += made + '/' + QByteArray(flags.data(), qsizetype(flags.size())) + '\n';
            return true;
        };
        bool has_ignored = false;
        for (const QByteArray &character : ignored) {
            const std::string_view bytes(character.constData(), std::size_t(character.size()));
            has_ignored = has_ignored || (!bytes.empty() && word.find(bytes) != std::string_view::npos);
        }
        QByteArray cleaned;
        if (has_ignored) {
            cleaned = QByteArray(word.data(), qsizetype(word.size()));
            for (const QByteArray &character : ignored) {
                if (!character.isEmpty())
                    cleaned.replace(character, QByteArray());
            }
            if (cleaned.isEmpty())
                continue;
            if (!add_made(cleaned))
                return refuse(QStringLiteral("is larger than a word list can be"));
        } else {
            entries.push_back({position, quint32(word.size())});
        }
        if (hidden_homonym) {
            const std::string_view kept = has_ignored ? std::string_view(cleaned.constData(), std::size_t(cleaned.size())) : word;
            if (const std::optional<QByteArray> hidden = hidden_homonym(kept, !flags.empty())) {
                if (!hidden->isEmpty() && !add_made(*hidden))
                    return refuse(QStringLiteral("is larger than a word list can be"));
            }
        }
    }

    const auto word_at = [&list](const Entry &entry) {
        return list->text_at(entry.position).substr(0, entry.length);
    };
    std::sort(entries.begin(), entries.end(),
              [&word_at](const Entry &a, const Entry &b) { return word_at(a) < word_at(b); });
    list->index_.reserve(entries.size());
    for (const Entry &entry : entries)
        list->index_.push_back(entry.position);
    list->index_.shrink_to_fit();
    // Sorting read every page of the file; a lookup needs only a few of them, which come back
    // from the page cache when they are touched.
    madvise(const_cast<char *>(list->mapped_), std::size_t(size), MADV_DONTNEED);
    return list;
}

bool WordList::contains(std::string_view word, char flag) const
{
    auto at = std::lower_bound(index_.begin(), index_.end(), word, [this](quint32 position, std::string_view wanted) {
        return word_of(text_at(position)) < wanted;
    });
    for (; at != index_.end(); ++at) {
        const std::string_view line = text_at(*at);
        if (word_of(line) != word)
            return false;
        if (flag == 0 || flags_of_line(line).find(flag) != std::string_view::npos)
            return true;
    }
    return false;
}

}  // namespace velmora::analysis
