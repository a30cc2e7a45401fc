#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/Errors.h"

namespace zamo {

// The file or folder does not exist.
class FileNotFoundError : public IoError {
public:
    using IoError::IoError;
};

// Where a writer streams its bytes. Write throws IoError on failure.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void Write(std::span<const uint8_t> bytes) = 0;
    void Write(std::string_view text) { Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())); }
};

// Collects bytes in memory.
class MemorySink final : public OutputSink {
public:
    using OutputSink::Write;
    void Write(std::span<const uint8_t> bytes) override { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    std::vector<uint8_t>& Bytes() { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

struct AtomicWriteOptions {
    // Create the file with mode 0600 (settings, secrets). Otherwise a new file
    // gets the default mode and a replaced file keeps its mode.
    bool PrivateMode = false;
    // Runs once the complete new content is on disk, just before it is moved
    // into place: work that only a successful write justifies (a backup of
    // the file about to be replaced). When it throws, nothing is moved.
    std::function<void()> BeforeInstall;
};

// Whether path names an existing file that may not be written: this process
// lacks write permission, or its mode gives nobody write permission (what
// "chmod a-w" leaves, which a process with all rights could still write).
bool IsReadOnlyFile(const std::filesystem::path& path);
// The same for an existing folder: nothing may be created in it.
bool IsReadOnlyFolder(const std::filesystem::path& path);

// Writes a file so that readers see either the old content or the complete
// new content: the bytes go to a uniquely named temporary file in the same
// folder, which is flushed, synced and then renamed over the target. When the
// writer throws or the disk fails, the temporary file is removed, the target
// is untouched and the error propagates (as IoError for system failures).
// A read-only target (IsReadOnlyFile) is never replaced: IoError, with
// nothing written.
void AtomicWriteFile(const std::filesystem::path& path, const std::function<void(OutputSink&)>& writer,
                     AtomicWriteOptions options = {});
void AtomicWriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                     AtomicWriteOptions options = {});

// Removes the temporary files that AtomicWriteFile left beside `path` when a
// process ended in the middle of a write. Only files last modified before
// `olderThan` go, so writes still in progress elsewhere are left alone.
// Failures are ignored: this is housekeeping.
void RemoveStaleTempFiles(const std::filesystem::path& path, std::filesystem::file_time_type olderThan);

enum class MoveResult { Moved, TargetExists };

// Like AtomicWriteFile, but never replaces an existing file: the complete
// temporary file is moved into place with RENAME_NOREPLACE, and TargetExists
// is returned (with nothing written) when the path is already taken, even if
// another process creates it during the write.
MoveResult AtomicWriteNewFile(const std::filesystem::path& path, const std::function<void(OutputSink&)>& writer,
                              AtomicWriteOptions options = {});
MoveResult AtomicWriteNewFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                              AtomicWriteOptions options = {});

// Moves a file to a path that must not exist yet; never replaces an existing
// file (RENAME_NOREPLACE, or a copy and a hard link across file systems).
MoveResult MoveWithoutOverwrite(const std::filesystem::path& from, const std::filesystem::path& to);
// Copies a file to a path that must not exist yet; never replaces one.
MoveResult CopyWithoutOverwrite(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates a new folder with mode 0700 inside `parent` (which must exist):
// `stem`, else "stem-2", "stem-3", … whichever name is still free. An entry
// already there, a symbolic link included, is never reused or followed.
// Fails with IoError when no folder can be made.
std::filesystem::path CreateUniqueDirectory(const std::filesystem::path& parent, std::string_view stem);

// An unnamed temporary file in a folder (O_TMPFILE, mode 0600), for bytes a
// writer must hold until it knows what goes before them: appended in order,
// then copied into a sink. It disappears when the object does. Create returns
// nothing where the file system keeps no unnamed files; writes and copies that
// fail raise IoError.
class SpillFile {
public:
    static std::optional<SpillFile> Create(const std::filesystem::path& folder);
    SpillFile(SpillFile&& other) noexcept;
    SpillFile& operator=(SpillFile&& other) noexcept;
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;
    ~SpillFile();

    void Append(std::span<const uint8_t> bytes);
    uint64_t Size() const { return size_; }
    // Everything appended so far, from the start, into target.
    void CopyTo(OutputSink& target) const;

private:
    SpillFile(int fd, std::filesystem::path folder) : fd_(fd), folder_(std::move(folder)) {}
    bool CopyInKernel(OutputSink& target) const;
    int fd_ = -1;
    std::filesystem::path folder_;
    uint64_t size_ = 0;
};

// Reads a whole file. Fails with FileNotFoundError when it does not exist and
// IoError when it cannot be read or is larger than maxBytes.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path, uint64_t maxBytes);

// A file open for reading at any offset, from any thread, for readers that
// take a large file a piece at a time instead of holding it whole. Opening
// fails as ReadFileBytes does; ReadAt fails with IoError, also where the
// file has become shorter than the bytes asked for.
class FileReader {
public:
    explicit FileReader(const std::filesystem::path& path);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // The size the file had when it was opened.
    uint64_t Size() const { return size_; }
    void ReadAt(uint64_t offset, std::span<uint8_t> into) const;

private:
    friend std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path, uint64_t maxBytes);
    int fd_ = -1;
    uint64_t size_ = 0;
    std::filesystem::path path_;
};

}  // namespace zamo
