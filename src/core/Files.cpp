/*
 * Reads, writes, moves and copies files so that a half-written file does not appear under the
 * target's name. Saves go through WriteThroughTemp: the bytes land in a locked temporary file in
 * the target's folder, are flushed, and an install step then renames or links that file into
 * place. The lock tells a running save from a dead one, so the code that creates temporary files
 * and the code that clears them away depend on the same naming and locking. Positioned reads and a
 * nameless spill file build on the same descriptor and error helpers.
 */
#include "core/Files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/SystemRandom.h"

namespace zamo {
namespace {

// Takes the error number by value, since building the message may itself change errno. ENOENT gets
// its own exception type, so a caller can tell a missing file from other failures.
[[noreturn]] void ThrowSystemError(std::string_view what, const std::filesystem::path& path, int err) {
    std::string message(what);
    message += " '";
    message += path.string();
    message += "': ";
    message += std::strerror(err);
    if (err == ENOENT) throw FileNotFoundError(message);
    throw IoError(message);
}

// Borrows the descriptor and the path: it closes neither, and the path, kept by reference for
// error texts, must outlive the sink.
class FdSink final : public OutputSink {
public:
    FdSink(int fd, const std::filesystem::path& path) : fd_(fd), path_(path) {}
    int Descriptor() const { return fd_; }
    using OutputSink::Write;
    void Write(std::span<const uint8_t> bytes) override {
        const uint8_t* p = bytes.data();
        size_t left = bytes.size();
        // write() may accept fewer bytes than asked: if 60 of 100 are taken, the next round starts
        // 60 bytes on with 40 left. A call interrupted by a signal before writing anything is
        // repeated.
        while (left > 0) {
            ssize_t n = ::write(fd_, p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                ThrowSystemError("Could not write", path_, errno);
            }
            p += n;
            left -= static_cast<size_t>(n);
        }
    }

private:
    int fd_;
    const std::filesystem::path& path_;
};

// Owns one descriptor, with -1 for none. It cannot be copied, because two owners would close the
// same number twice, and by then it might belong to another file.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    // Hands the descriptor to the caller, who must now close it; the destructor then finds -1 and
    // does nothing.
    int Release() { return std::exchange(fd_, -1); }
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }
    void Close() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }

private:
    int fd_;
};

// A bare name such as "a.png" has an empty parent path, which cannot be opened or listed, so the
// current folder is named explicitly.
std::filesystem::path FolderOf(const std::filesystem::path& path) {
    auto parent = path.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

// Temporary files are named "." + target name + "." + 16 hex digits + ".tmp".
constexpr size_t TempSuffixDigits = 16;
constexpr std::string_view TempExtension = ".tmp";

std::string TempPrefix(const std::filesystem::path& target) { return "." + target.filename().string() + "."; }

// Zero padding keeps the suffix at exactly the 16 digits IsTempNameOf demands. The name lies in
// the target's own folder because rename() and link() cannot cross file systems.
std::filesystem::path UniqueTempName(const std::filesystem::path& target) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(SystemRandomU64()));
    return FolderOf(target) / (TempPrefix(target) + suffix + std::string(TempExtension));
}

bool IsTempNameOf(std::string_view name, std::string_view prefix) {
    // For "a.png" the prefix ".a.png." has 7 characters, so a match has 7 + 16 + 4 = 27. Checking
    // the length first also keeps prefix, digits and extension from overlapping.
    if (name.size() != prefix.size() + TempSuffixDigits + TempExtension.size()) return false;
    if (!name.starts_with(prefix) || !name.ends_with(TempExtension)) return false;
    for (char c : name.substr(prefix.size(), TempSuffixDigits))
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Flushing a file does not by itself make its name in the folder durable, so the folder is flushed
// too. Failure is ignored, as the file is already in place by then.
void SyncFolder(const std::filesystem::path& folder) {
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) ::fsync(dir.Get());
}

// Calls found(path) for every file beside target named as its temporaries.
template <typename Found>
void ForEachTempOf(const std::filesystem::path& target, Found found) {
    const std::string prefix = TempPrefix(target);
    std::error_code ec;
    // With error codes instead of exceptions, a folder that cannot be listed just ends the loop,
    // and clean-up does not fail the save it precedes.
    for (std::filesystem::directory_iterator it(FolderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsTempNameOf(it->path().filename().string(), prefix)) continue;
        std::error_code entryError;
        if (it->is_regular_file(entryError) && !entryError) found(it->path());
    }
}

// A writer holds an exclusive lock on its temporary file until the file is
// moved into place or removed. The kernel drops the lock when the writer's
// process dies, so a temporary nobody holds was left by a killed save.
void RemoveAbandonedTempFiles(const std::filesystem::path& target) {
    ForEachTempOf(target, [](const std::filesystem::path& temp) {
        // O_NOFOLLOW refuses a symbolic link under a temporary's name. LOCK_NB makes the attempt
        // fail at once when a running save holds the file, which is then left alone.
        Fd fd(::open(temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (fd.Get() >= 0 && ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) ::unlink(temp.c_str());
    });
}

// Creates a new temporary file next to target and returns its descriptor.
// `lock` gets a second description of the file holding the lock, so the
// written one can be closed (and its errors seen) before the file moves.
// Errors name the target, the file the user chose.
int CreateTemp(const std::filesystem::path& target, mode_t mode, std::filesystem::path& tempPath, Fd& lock) {
    // The attempts cover a name that is already taken and a file lost to another save's clean-up;
    // other errors from creating the file end the call at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempPath = UniqueTempName(target);
        Fd fd(::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd.Get() < 0) {
            if (errno != EEXIST) ThrowSystemError("Could not create", target, errno);
            continue;
        }
        // A file its mode keeps us from reading is locked through the written
        // description, until that is closed.
        lock.Reset(::open(tempPath.c_str(), O_RDONLY | O_CLOEXEC));
        // A flock belongs to the open file description, not to the process, so a lock taken
        // through the second one survives closing the written descriptor.
        const int held = lock.Get() >= 0 ? lock.Get() : fd.Get();
        // Without LOCK_NB this waits while another save's clean-up briefly holds the lock; the
        // link count below then shows whether the file was removed.
        if (::flock(held, LOCK_EX) != 0) ThrowSystemError("Could not lock", target, errno);
        // Another save may have taken the file for abandoned before it was
        // locked, and removed it: then start again with a new one.
        struct stat st {};
        // A removed file can still be written through its descriptor, but with no links left it
        // has no name that an install step could move.
        if (::fstat(held, &st) == 0 && st.st_nlink > 0) return fd.Release();
        lock.Close();
    }
    ThrowSystemError("Could not create a temporary file for", target, EEXIST);
}

}  // namespace

namespace {

// Writes a complete temporary file beside path and hands it to `install`,
// which moves it into place; the temporary file never outlives the call.
template <typename Install>
auto WriteThroughTemp(const std::filesystem::path& path, const std::function<void(OutputSink&)>& writer,
                      AtomicWriteOptions options, Install install) {
    struct stat existing {};
    const bool replacing = ::stat(path.c_str(), &existing) == 0;
    // For a new file the umask narrows 0666, usually to 0644. When a file is replaced, the fchmod
    // below copies its mode without regard to the umask, so 0640 stays 0640.
    const mode_t mode = options.PrivateMode ? 0600 : 0666;

    RemoveAbandonedTempFiles(path);
    std::filesystem::path tempPath;
    Fd lock;
    Fd fd(CreateTemp(path, mode, tempPath, lock));
    try {
        // Permissions are set before the writer runs, so that the content is not more widely
        // readable while it is being written.
        if (options.PrivateMode) {
            ::fchmod(fd.Get(), 0600);
        } else if (replacing) {
            ::fchmod(fd.Get(), existing.st_mode & 07777);
        }
        FdSink sink(fd.Get(), path);
        writer(sink);
        // The data must reach the disk before the new name does; otherwise a crash just after the
        // install could leave the target empty or cut short.
        if (::fsync(fd.Get()) != 0) ThrowSystemError("Could not flush", path, errno);
        // Released before closing, so that the handler below does not close the same number again
        // when close() fails. The result is checked because some file systems report write errors
        // only then.
        int raw = fd.Release();
        if (::close(raw) != 0) ThrowSystemError("Could not close", path, errno);
        // Runs when the new content is complete but the target is still untouched; if it throws,
        // the temporary file is removed and the target stays as it was.
        if (options.BeforeInstall) options.BeforeInstall();
        auto result = install(tempPath);
        ::unlink(tempPath.c_str());  // still there when install refused to move it
        SyncFolder(FolderOf(path));
        return result;
    } catch (...) {
        fd.Close();
        ::unlink(tempPath.c_str());
        throw;
    }
}

}  // namespace

namespace {

// A path that is missing, or is not of the kind asked for, counts as not read-only. The mode bits
// are tested apart from access(), which tells root that even a 0444 file is writable.
bool IsReadOnlyEntry(const std::filesystem::path& path, bool folder) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || (S_ISDIR(st.st_mode) != 0) != folder) return false;
    // A read-only file system is left to the write, which names it.
    return (st.st_mode & 0222) == 0 || (::access(path.c_str(), W_OK) != 0 && errno == EACCES);
}

}  // namespace

bool IsReadOnlyFile(const std::filesystem::path& path) { return IsReadOnlyEntry(path, false); }

bool IsReadOnlyFolder(const std::filesystem::path& path) { return IsReadOnlyEntry(path, true); }

void AtomicWriteFile(const std::filesystem::path& path, const std::function<void(OutputSink&)>& writer,
                     AtomicWriteOptions options) {
    // The rename below would replace a file whatever its mode; one the user
    // made read-only stays as it is.
    if (IsReadOnlyFile(path)) ThrowSystemError("Could not replace", path, EACCES);
    WriteThroughTemp(path, writer, options, [&](const std::filesystem::path& temp) {
        // rename() swaps the name in one step, so another process opening the path gets the old
        // file or the new one, never a mixture.
        if (::rename(temp.c_str(), path.c_str()) != 0) ThrowSystemError("Could not replace", path, errno);
        return true;
    });
}

// Whether the target exists is decided only at the install step, after the writer has run in full.
// Testing beforehand would leave a gap in which another process could create it.
MoveResult AtomicWriteNewFile(const std::filesystem::path& path, const std::function<void(OutputSink&)>& writer,
                              AtomicWriteOptions options) {
    return WriteThroughTemp(path, writer, options, [&](const std::filesystem::path& temp) {
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
            return MoveResult::Moved;
        // Keeps errno before further calls can change it; EINVAL and ENOSYS go on to link(), the
        // rest are final.
        const int err = errno;
        if (err == EEXIST) return MoveResult::TargetExists;
        if (err != EINVAL && err != ENOSYS) ThrowSystemError("Could not create", path, err);
        // A file system without RENAME_NOREPLACE: link() never replaces either.
        if (::link(temp.c_str(), path.c_str()) == 0) return MoveResult::Moved;
        if (errno == EEXIST) return MoveResult::TargetExists;
        ThrowSystemError("Could not create", path, errno);
    });
}

MoveResult AtomicWriteNewFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                              AtomicWriteOptions options) {
    return AtomicWriteNewFile(
        path, [bytes](OutputSink& sink) { sink.Write(bytes); }, options);
}

void AtomicWriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, AtomicWriteOptions options) {
    AtomicWriteFile(
        path, [bytes](OutputSink& sink) { sink.Write(bytes); }, options);
}

// Goes by age alone and does not look at the lock, so olderThan should lie well before the start
// of any save that may still be running.
void RemoveStaleTempFiles(const std::filesystem::path& path, std::filesystem::file_time_type olderThan) {
    ForEachTempOf(path, [&](const std::filesystem::path& temp) {
        std::error_code entryError;
        // On failure last_write_time returns the smallest possible time, which would pass for very
        // old; the entryError test keeps such a file.
        if (std::filesystem::last_write_time(temp, entryError) >= olderThan || entryError) return;
        std::filesystem::remove(temp, entryError);
    });
}

namespace {

// Copies from into a new temporary file beside `to`, then links it into
// place; link() fails when `to` exists, so nothing is ever replaced.
MoveResult CopyThenLink(const std::filesystem::path& from, const std::filesystem::path& to) {
    // The source is opened before the temporary file is created, so a missing source leaves
    // nothing behind in the target's folder.
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0) ThrowSystemError("Could not open", from, errno);
    struct stat st {};
    if (::fstat(in.Get(), &st) != 0) ThrowSystemError("Could not read", from, errno);
    std::filesystem::path tempPath;
    Fd lock;
    // The new file asks for the source's permission bits, less the umask: 0664 under a umask of
    // 022 becomes 0644.
    Fd out(CreateTemp(to, st.st_mode & 07777, tempPath, lock));
    try {
        FdSink sink(out.Get(), to);
        std::vector<uint8_t> buffer(1 << 16);
        for (;;) {
            ssize_t n = ::read(in.Get(), buffer.data(), buffer.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                ThrowSystemError("Could not read", from, errno);
            }
            if (n == 0) break;
            sink.Write(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(n)));
        }
        if (::fsync(out.Get()) != 0) ThrowSystemError("Could not flush", to, errno);
        out.Close();
        // link() gives the finished file a second name; removing the temporary one afterwards
        // leaves only `to`.
        if (::link(tempPath.c_str(), to.c_str()) != 0) {
            // Saved first, because the unlink that follows may overwrite errno.
            int err = errno;
            ::unlink(tempPath.c_str());
            if (err == EEXIST) return MoveResult::TargetExists;
            ThrowSystemError("Could not create", to, err);
        }
        ::unlink(tempPath.c_str());
    } catch (...) {
        out.Close();
        ::unlink(tempPath.c_str());
        throw;
    }
    SyncFolder(FolderOf(to));
    return MoveResult::Moved;
}

}  // namespace

MoveResult MoveWithoutOverwrite(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        SyncFolder(FolderOf(to));
        return MoveResult::Moved;
    }
    int err = errno;
    if (err == EEXIST) return MoveResult::TargetExists;
    if (err != EXDEV && err != EINVAL && err != ENOSYS) ThrowSystemError("Could not move", from, err);
    // Another file system, or one without RENAME_NOREPLACE: copy, then remove.
    MoveResult result = CopyThenLink(from, to);
    // The source goes only after its copy is flushed and linked. If it cannot be removed, both
    // files remain and the error names the source.
    if (result == MoveResult::Moved && ::unlink(from.c_str()) != 0) ThrowSystemError("Could not remove", from, errno);
    return result;
}

MoveResult CopyWithoutOverwrite(const std::filesystem::path& from, const std::filesystem::path& to) {
    return CopyThenLink(from, to);
}

std::filesystem::path CreateUniqueDirectory(const std::filesystem::path& parent, std::string_view stem) {
    // mkdir fails on any existing entry, so a name is taken by this call alone.
    constexpr int MaxAttempts = 10000;
    // The stem "img" is tried as "img", then "img-2", "img-3" and so on. Only the last folder is
    // created: a missing parent gives ENOENT and ends the search with an exception.
    for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
        std::filesystem::path folder = parent / std::string(stem);
        if (attempt > 1) folder += "-" + std::to_string(attempt);
        if (::mkdir(folder.c_str(), 0700) == 0) return folder;
        if (errno != EEXIST) ThrowSystemError("Could not create", folder, errno);
    }
    throw IoError("No free folder name for '" + (parent / std::string(stem)).string() + "'.");
}

FileReader::FileReader(const std::filesystem::path& path) : path_(path) {
    // A local Fd holds the descriptor until all checks pass, because the destructor does not run
    // for an object whose constructor throws.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) ThrowSystemError("Could not open", path, errno);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) ThrowSystemError("Could not read", path, errno);
    // Opening a folder read-only succeeds, so it has to be refused separately.
    if (S_ISDIR(st.st_mode)) ThrowSystemError("Could not read", path, EISDIR);
    size_ = static_cast<uint64_t>(st.st_size);
    fd_ = fd.Release();
}

FileReader::~FileReader() {
    if (fd_ >= 0) ::close(fd_);
}

// pread() takes its own offset and leaves the file position alone, so calls do not disturb one
// another. Reaching the end early is an error here, not a short result, as the caller expects the
// whole span filled.
void FileReader::ReadAt(uint64_t offset, std::span<uint8_t> into) const {
    size_t done = 0;
    while (done < into.size()) {
        const ssize_t n = ::pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowSystemError("Could not read", path_, errno);
        }
        if (n == 0) throw IoError("Could not read '" + path_.string() + "': it ends before the bytes it should hold.");
        done += static_cast<size_t>(n);
    }
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path, uint64_t maxBytes) {
    const FileReader file(path);
    if (file.Size() > maxBytes)
        throw IoError("The file '" + path.string() + "' is larger than " + std::to_string(maxBytes) + " bytes.");
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(file.Size()));
    uint8_t buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(file.fd_, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowSystemError("Could not read", path, errno);
        }
        if (n == 0) break;
        // The limit is checked again while reading, because a file may grow after its size was
        // taken, or report 0 and still have content, as files under /proc do.
        if (bytes.size() + static_cast<size_t>(n) > maxBytes)
            throw IoError("The file '" + path.string() + "' is larger than " + std::to_string(maxBytes) + " bytes.");
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

std::optional<SpillFile> SpillFile::Create(const std::filesystem::path& folder) {
    const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
    // O_TMPFILE creates a file without a name, which the kernel frees once its descriptor is
    // closed, even when the process is killed. Where this fails the caller gets nothing instead of
    // an exception.
    const int fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    return SpillFile(fd, where);
}

// The source is left with -1 and size 0, so its destructor closes nothing.
SpillFile::SpillFile(SpillFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), folder_(std::move(other.folder_)), size_(std::exchange(other.size_, 0)) {}

SpillFile& SpillFile::operator=(SpillFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        folder_ = std::move(other.folder_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SpillFile::~SpillFile() {
    if (fd_ >= 0) ::close(fd_);
}

void SpillFile::Append(std::span<const uint8_t> bytes) {
    FdSink(fd_, folder_).Write(bytes);
    // Counted only after the whole span is written, since the copying methods read back exactly
    // size_ bytes.
    size_ += bytes.size();
}

bool SpillFile::CopyInKernel(OutputSink& target) const {
    // Only a sink that writes straight to a descriptor qualifies; for other sinks CopyTo falls
    // back to memory.
    auto* file = dynamic_cast<FdSink*>(&target);
    if (!file) return false;
    loff_t at = 0;
    while (static_cast<uint64_t>(at) < size_) {
        // The kernel advances `at` and leaves the spill file's own position alone, so Append can
        // go on afterwards. The null offset makes the target use its current position, behind what
        // the sink has already written.
        const ssize_t n = ::copy_file_range(fd_, &at, file->Descriptor(), nullptr, static_cast<size_t>(size_ - at), 0);
        if (n < 0 && errno == EINTR) continue;
        // Where the kernel cannot copy between these files, nothing has been
        // written yet and the bytes go through memory instead.
        if (n < 0 && at == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            return false;
        if (n < 0) ThrowSystemError("Could not copy a temporary file in", folder_, errno);
        if (n == 0) throw IoError("A temporary file in '" + folder_.string() + "' ended early.");
    }
    return true;
}

void SpillFile::CopyTo(OutputSink& target) const {
    // A file target takes the bytes from file to file inside the kernel.
    if (CopyInKernel(target)) return;
    constexpr size_t PieceBytes = size_t{4} << 20;
    // The buffer is no larger than the content: 10 MiB passes through in pieces of at most 4 MiB,
    // while 1 KiB takes a buffer of 1 KiB. An empty spill file skips the loop.
    std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(size_, PieceBytes)));
    for (uint64_t at = 0; at < size_;) {
        const auto want = static_cast<size_t>(std::min<uint64_t>(size_ - at, piece.size()));
        const ssize_t n = ::pread(fd_, piece.data(), want, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowSystemError("Could not read back a temporary file in", folder_, errno);
        if (n == 0) throw IoError("A temporary file in '" + folder_.string() + "' ended early.");
        target.Write(std::span(piece).first(static_cast<size_t>(n)));
        at += static_cast<uint64_t>(n);
    }
}

}  // namespace zamo
