// Replacing a file, mapping one, and where the system's dictionaries are: one implementation
// for every system, on Qt and std::filesystem.
#include "platform/platform.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace velmora::platform {

std::optional<QString> replace_file(const QString &path, QByteArrayView bytes)
{
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isSymLink() && !existing.isWritable())
        return QStringLiteral("%1 is not writable").arg(path);
    // QTemporaryFile makes its file for the owner alone (0600 where there are modes). QSaveFile
    // would not do: it resolves a symlink and writes to its target.
    QTemporaryFile file(existing.absolutePath() + QStringLiteral("/.") + existing.fileName()
                        + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return QStringLiteral("cannot make a file beside %1 (%2)").arg(path, file.errorString());
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush())
        return QStringLiteral("cannot write beside %1 (%2)").arg(path, file.errorString());
    file.close();
    // std::filesystem::rename replaces an existing file in one step on every system (POSIX
    // rename(), MoveFileEx with MOVEFILE_REPLACE_EXISTING), a symlink itself rather than its
    // target. QFile::rename would refuse an existing file.
    std::error_code error;
    std::filesystem::rename(QFileInfo(file.fileName()).filesystemFilePath(), existing.filesystemFilePath(), error);
    if (error)  // the new file is removed with `file`
        return QStringLiteral("cannot put the new file in %1's place (%2)")
            .arg(path, QString::fromLocal8Bit(error.message()));
    file.setAutoRemove(false);
    return std::nullopt;
}

std::variant<MappedFile, QString> MappedFile::open(const QString &path, qint64 max_bytes)
{
    MappedFile mapped;
    mapped.file_ = std::make_unique<QFile>(path);
    if (!mapped.file_->open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read (%1)").arg(mapped.file_->errorString());
    const qint64 size = mapped.file_->size();
    if (size <= 0)
        return QStringLiteral("is empty");
    if (size > max_bytes)
        return QStringLiteral("is larger than %1 MiB").arg(max_bytes >> 20);
    mapped.size_ = std::size_t(size);
    if (!mapped.map())
        return QStringLiteral("cannot be mapped (%1)").arg(mapped.file_->errorString());
    return mapped;
}

MappedFile::MappedFile(MappedFile &&other) noexcept
    : file_(std::move(other.file_)), data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{ }

MappedFile &MappedFile::operator=(MappedFile &&other) noexcept
{
    if (this != &other) {
        if (data_)
            file_->unmap(reinterpret_cast<uchar *>(const_cast<char *>(data_)));
        file_ = std::move(other.file_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedFile::~MappedFile()
{
    if (data_)
        file_->unmap(reinterpret_cast<uchar *>(const_cast<char *>(data_)));
}

bool MappedFile::map()
{
    data_ = reinterpret_cast<const char *>(file_->map(0, qint64(size_)));
    if (!data_)
        size_ = 0;
    return data_ != nullptr;
}

bool MappedFile::release_pages()
{
    if (!data_)
        return false;
    // Unmapping drops the pages from the process, as madvise(MADV_DONTNEED) would on Linux,
    // on every system Qt maps files on; the file stays open, so it maps again as it was.
    const std::size_t size = size_;
    file_->unmap(reinterpret_cast<uchar *>(const_cast<char *>(data_)));
    data_ = nullptr;
    size_ = size;
    return map();
}

QStringList hunspell_dictionary_dirs()
{
    // Where Debian's hunspell-* and myspell-* packages put them (and most other systems of
    // the kind). Not QStandardPaths: its folders follow environment variables, and the
    // program takes nothing from its environment.
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
            QStringLiteral("/usr/share/myspell/dicts")};
}

}  // namespace velmora::platform
