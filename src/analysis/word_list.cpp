#include "analysis/word_list.h"

#include "analysis/word_order.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

namespace velmora::analysis {

namespace {

constexpr qint64 MAX_FILE_BYTES = qint64(1) << 30;
constexpr std::size_t SAMPLE_EVERY = 32;
constexpr quint32 NO_LINE = 0xFFFFFFFF;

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

bool WordList::homonym_on_lookup(std::string_view word) const
{
    return hidden_homonym_ && utf8_ && folds_in_order(word);
}

std::string_view WordList::text_at(quint32 position) const
{
    if (position < mapped_size_)
        return std::string_view(mapped_ + position, std::size_t(mapped_size_ - position));
    const qsizetype at = qsizetype(position - mapped_size_);
    return std::string_view(made_.constData() + at, std::size_t(made_.size() - at));
}

bool WordList::add_made(const QByteArray &word, std::string_view flags, std::vector<Entry> &others)
{
    const qint64 position = mapped_size_ + made_.size();
    if (position + word.size() + qint64(flags.size()) + 2 >= MAX_FILE_BYTES)
        return false;
    others.push_back({quint32(position), quint32(word.size())});
    made_ += word + '/' + QByteArray(flags.data(), qsizetype(flags.size())) + '\n';
    return true;
}

std::size_t WordList::memory_bytes() const
{
    return sizeof(*this) + samples_.capacity() * sizeof(quint32)
           + skipped_.capacity() * sizeof(std::pair<quint32, quint32>) + std::size_t(made_.capacity())
           + others_.capacity() * sizeof(quint32);
}

std::variant<std::unique_ptr<WordList>, GuesserError> WordList::open(const QString &path,
                                                                     const std::vector<QByteArray> &ignored,
                                                                     bool utf8,
                                                                     const HiddenHomonym &hidden_homonym)
{
    const auto refuse = [&path](const QString &why) {
        return GuesserError{QStringLiteral("%1: %2").arg(path, why)};
    };
    std::unique_ptr<WordList> list(new WordList);
    list->utf8_ = utf8;
    list->hidden_homonym_ = hidden_homonym;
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

    std::vector<Entry> lines;   // the file's words as they stand, in the file's order
    std::vector<Entry> others;  // the words found through the index: the made ones, then the lines out of order
    std::size_t line_start = all.find('\n');  // the first line only counts the words
    line_start = line_start == std::string_view::npos ? all.size() : line_start + 1;
    // The count is a good guess for the size, but it comes from the file: no more than the
    // number of lines the file can hold.
    const qulonglong count = QByteArray(all.data(), qsizetype(line_start)).trimmed().toULongLong();
    lines.reserve(std::size_t(std::min<qulonglong>(count, qulonglong(size) / 2)));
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
        bool has_ignored = false;
        for (const QByteArray &character : ignored) {
            const std::string_view bytes(character.constData(), std::size_t(character.size()));
            has_ignored = has_ignored || (!bytes.empty() && word.find(bytes) != std::string_view::npos);
        }
        if (!has_ignored) {
            // Its hidden homonym, if it needs one, once it is known whether the word is in order.
            lines.push_back({position, quint32(word.size())});
            continue;
        }
        QByteArray cleaned(word.data(), qsizetype(word.size()));
        for (const QByteArray &character : ignored) {
            if (!character.isEmpty())
                cleaned.replace(character, QByteArray());
        }
        if (cleaned.isEmpty())
            continue;
        if (!list->add_made(cleaned, flags, others))
            return refuse(QStringLiteral("is larger than a word list can be"));
        if (hidden_homonym) {
            const std::string_view kept(cleaned.constData(), std::size_t(cleaned.size()));
            const std::optional<QByteArray> hidden = hidden_homonym(kept, !flags.empty());
            if (hidden && !hidden->isEmpty() && !list->add_made(*hidden, flags, others))
                return refuse(QStringLiteral("is larger than a word list can be"));
        }
    }

    const auto word_at = [&list](const Entry &entry) {
        return list->text_at(entry.position).substr(0, entry.length);
    };
    const auto before = [&word_at, utf8](const Entry &a, const Entry &b) {
        return compare_in_list_order(word_at(a), word_at(b), utf8) < 0;
    };

    // The longest run of lines in the list's order, found as the longest non-decreasing
    // subsequence: for a sorted file each line just extends the run.
    std::vector<bool> in_order(lines.size(), false);
    {
        std::vector<quint32> tails;  // the line that ends the best run of each length
        std::vector<quint32> previous(lines.size(), NO_LINE);
        for (quint32 i = 0; i < lines.size(); ++i) {
            if (tails.empty() || !before(lines[i], lines[tails.back()])) {
                previous[i] = tails.empty() ? NO_LINE : tails.back();
                tails.push_back(i);
                continue;
            }
            const auto longer = std::upper_bound(tails.begin(), tails.end(), i, [&](quint32 a, quint32 b) {
                return before(lines[a], lines[b]);
            });
            previous[i] = longer == tails.begin() ? NO_LINE : *(longer - 1);
            *longer = i;
        }
        // A list in no order at all is better indexed as a whole.
        if (tails.size() * 2 >= lines.size()) {
            for (quint32 i = tails.empty() ? NO_LINE : tails.back(); i != NO_LINE; i = previous[i])
                in_order[i] = true;
        }
    }

    std::size_t run = 0;
    quint32 next_line = NO_LINE;  // where the line after the last one in order starts
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The hidden homonym of a word in order is found through its word, when the order
        // folds the word's capitals; every other one is made here.
        const std::string_view word = word_at(lines[i]);
        if (hidden_homonym && !(in_order[i] && list->homonym_on_lookup(word))) {
            const std::string_view flags = flags_of_line(list->text_at(lines[i].position));
            const std::optional<QByteArray> hidden = hidden_homonym(word, !flags.empty());
            if (hidden && !hidden->isEmpty() && !list->add_made(*hidden, flags, others))
                return refuse(QStringLiteral("is larger than a word list can be"));
        }
        if (!in_order[i]) {
            others.push_back(lines[i]);
            continue;
        }
        if (next_line != NO_LINE && next_line != lines[i].position)
            list->skipped_.emplace_back(next_line, lines[i].position);
        if (run++ % SAMPLE_EVERY == 0)
            list->samples_.push_back(lines[i].position);
        const std::size_t end = all.find('\n', lines[i].position);
        next_line = end == std::string_view::npos ? quint32(size) : quint32(end + 1);
    }
    if (next_line != NO_LINE && next_line < size)
        list->skipped_.emplace_back(next_line, quint32(size));
    std::sort(others.begin(), others.end(),
              [&word_at](const Entry &a, const Entry &b) { return word_at(a) < word_at(b); });
    list->others_.reserve(others.size());
    for (const Entry &entry : others)
        list->others_.push_back(entry.position);
    list->size_ = run + others.size();
    list->samples_.shrink_to_fit();
    list->skipped_.shrink_to_fit();
    list->made_.squeeze();
    // Reading the list touched every page of the file; a lookup needs only a few of them, which
    // come back from the page cache when they are touched.
    madvise(const_cast<char *>(list->mapped_), std::size_t(size), MADV_DONTNEED);
    return list;
}

bool WordList::contains(std::string_view word, char flag) const
{
    return !word.empty() && (in_order_contains(word, flag) || others_contain(word, flag));
}

bool WordList::in_order_contains(std::string_view word, char flag) const
{
    if (samples_.empty())
        return false;
    // From the last sample before the word, line by line in order, to the first line after it.
    const auto after = std::partition_point(samples_.begin(), samples_.end(), [&](quint32 position) {
        return compare_in_list_order(word_of(text_at(position)), word, utf8_) < 0;
    });
    quint32 at = after == samples_.begin() ? samples_.front() : *(after - 1);
    auto skip = std::lower_bound(skipped_.begin(), skipped_.end(), at,
                                 [](const std::pair<quint32, quint32> &stretch, quint32 position) {
                                     return stretch.first < position;
                                 });
    while (at < mapped_size_) {
        const std::string_view line = text_at(at);
        const std::string_view line_word = word_of(line);
        const int order = compare_in_list_order(line_word, word, utf8_);
        if (order > 0)
            return false;
        if (order == 0) {
            const std::string_view flags = flags_of_line(line);
            const bool flagged = flag == 0 || flags.find(flag) != std::string_view::npos;
            if (flagged && line_word == word)
                return true;
            if (flagged && homonym_on_lookup(line_word)) {
                const std::optional<QByteArray> hidden = hidden_homonym_(line_word, !flags.empty());
                if (hidden && std::string_view(hidden->constData(), std::size_t(hidden->size())) == word)
                    return true;
            }
        }
        const std::size_t end = line.find('\n');
        if (end == std::string_view::npos)
            return false;
        at += quint32(end + 1);
        if (skip != skipped_.end() && skip->first == at)
            at = (skip++)->second;
    }
    return false;
}

bool WordList::others_contain(std::string_view word, char flag) const
{
    auto at = std::lower_bound(others_.begin(), others_.end(), word, [this](quint32 position, std::string_view wanted) {
        return word_of(text_at(position)) < wanted;
    });
    for (; at != others_.end(); ++at) {
        const std::string_view line = text_at(*at);
        if (word_of(line) != word)
            return false;
        if (flag == 0 || flags_of_line(line).find(flag) != std::string_view::npos)
            return true;
    }
    return false;
}

}  // namespace velmora::analysis
