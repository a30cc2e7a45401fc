/*
 * Decides whether a folder may be loaded from and makes the copies that are loaded in place of the
 * originals. UnsafeFolder walks from the folder up to the root and returns a reason, CopyModule
 * checks one module through its open descriptor and hashes it while copying, and MakeCopyFolder
 * makes the folder the copies go into. The last two report failure by throwing.
 */
#include "shell/plugins/PluginFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace zamo::PluginFiles {

namespace fs = std::filesystem;

namespace {

bool TrustedOwner(const struct stat& info) { return info.st_uid == geteuid() || info.st_uid == 0; }

// In a sticky folder others cannot rename or delete entries they do not own, so mode 1777 passes
// for a folder where 0777 does not. For a file the bit changes nothing.
std::optional<std::string> UnsafeEntry(const struct stat& info, bool folder) {
    if (!TrustedOwner(info)) return "owned by another user";
    const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (othersWrite && !(folder && (info.st_mode & S_ISVTX))) return "writable by other users";
    return std::nullopt;
}

// Closes on scope exit, so a throw in CopyModule leaks no descriptor. Not copyable, since two
// owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// Reads errno, so call it straight after the system call that failed.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

}  // namespace

std::optional<std::string> UnsafeFolder(const fs::path& folder) {
    if (!folder.is_absolute()) return "not an absolute path";
    std::error_code error;
    const fs::path canonical = fs::canonical(folder, error);
    if (error) return "cannot be resolved";
    // Whoever can write to a folder higher up could replace everything below it, so
    // /opt/zamo/plugins is checked as itself, /opt/zamo, /opt and /.
    for (fs::path at = canonical;; at = at.parent_path()) {
        struct stat info {};
        if (stat(at.c_str(), &info) != 0) return at.string() + " cannot be read";
        if (!S_ISDIR(info.st_mode)) return at.string() + " is not a folder";
        // The folder itself must not be shared even with the sticky bit:
        // anyone could add a module to it.
        if (at == canonical && (info.st_mode & (S_IWGRP | S_IWOTH))) return at.string() + " is writable by other users";
        if (const auto reason = UnsafeEntry(info, true)) return at.string() + " is " + *reason;
        if (at == at.root_path()) break;
    }
    return std::nullopt;
}

std::string CopyModule(const fs::path& folder, const fs::path& entry, const fs::path& target) {
    fs::path source = entry;
    struct stat link {};
    if (lstat(entry.c_str(), &link) != 0) Fail("cannot be read");
    if (S_ISLNK(link.st_mode)) {
        std::error_code error;
        source = fs::canonical(entry, error);
        // The resolved file must lie directly in the folder: a link to b.so beside it passes, one
        // to ../b.so or sub/b.so does not.
        if (error || source.parent_path() != folder)
            throw std::runtime_error("a symbolic link that leads out of the plugin folder");
    }
    // From here on the checks and the reads use this descriptor, so the file that was checked is
    // the file that is copied, even if the path is replaced meanwhile.
    const Descriptor in(open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.Get() < 0) Fail("cannot be opened");
    struct stat info {};
    if (fstat(in.Get(), &info) != 0) Fail("cannot be read");
    if (!S_ISREG(info.st_mode)) throw std::runtime_error("not a regular file");
    if (const auto reason = UnsafeEntry(info, false)) throw std::runtime_error(*reason);
    const Descriptor out(open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
    if (out.Get() < 0) Fail("cannot be copied");
    // FNV-1a over the bytes, with their count: enough to tell builds apart.
    uint64_t hash = 14695981039346656037ull, length = 0;
    char buffer[1 << 16];
    while (true) {
        const ssize_t got = read(in.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) Fail("cannot be read");
        if (got == 0) break;
        for (ssize_t i = 0; i < got; ++i) hash = (hash ^ uint8_t(buffer[i])) * 1099511628211ull;
        length += uint64_t(got);
        // write may take fewer bytes than it was given; the rest follows from where it stopped.
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = write(out.Get(), buffer + written, size_t(got - written));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) Fail("cannot be copied");
            written += put;
        }
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string fingerprint = std::to_string(length) + ":";
    // Sixteen hex digits, the highest four bits first. An empty file gives "0:cbf29ce484222325",
    // the hash's start value.
    for (int shift = 60; shift >= 0; shift -= 4) fingerprint += kHex[(hash >> shift) & 15];
    return fingerprint;
}

fs::path MakeCopyFolder(const std::string& contextName) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    fs::path base = runtime && *runtime && fs::path(runtime).is_absolute()
                        ? fs::path(runtime) / "zamo-plugins"
                        : fs::temp_directory_path() / ("zamo-plugins-" + std::to_string(geteuid()));
    // EEXIST is normal once an earlier context has made the base. The lstat below then decides:
    // mode 0700 passes, 0750 or a symbolic link does not.
    if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) Fail("the plugin copy folder cannot be made");
    struct stat info {};
    if (lstat(base.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077))
        throw std::runtime_error("the plugin copy folder " + base.string() + " is not private");
    fs::path folder = base / contextName;
    // Here an existing folder is a failure, so two contexts never share one.
    if (mkdir(folder.c_str(), 0700) != 0) Fail("the plugin copy folder cannot be made");
    return folder;
}

}  // namespace zamo::PluginFiles
