/*
 * Exercises the file helpers on a real folder: atomic writes that replace or refuse to replace,
 * moves and copies that never overwrite, capped and positioned reads, and the removal of leftover
 * temporaries. Kills, process limits and forks are tried in a child process run by InChild, which
 * hands back what the child wrote to a pipe. Many tests finish by looking at the folder itself,
 * since a stray entry there means that a write left its temporary behind.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "core/Files.h"
#include "core/Guid.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder under the system's temporary directory and deletes it with all
// its contents afterwards, so that entry counts see only what the test made.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random suffix keeps test processes that run at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("zamo-files-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    static std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
    // Returns the permission bits without the file type. The struct is zeroed first, so a path
    // that cannot be examined gives 0, which matches none of the modes expected below.
    static mode_t Mode(const fs::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
    // The iterator leaves out only "." and "..", so temporaries whose names start with a dot are
    // counted as well.
    size_t EntryCount() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }

    fs::path dir_;
};

TEST_F(FilesTest, AtomicWriteCreatesAndReplaces) {
    fs::path target = dir_ / "doc.zamo";
    AtomicWriteFile(target, Bytes("first"));
    EXPECT_EQ(Read(target), "first");
    AtomicWriteFile(target, Bytes("second, longer"));
    EXPECT_EQ(Read(target), "second, longer");
    EXPECT_EQ(EntryCount(), 1u);  // no temporary file left behind
}

TEST_F(FilesTest, WriterFailingHalfWayLeavesThePreviousFileIntact) {
    fs::path target = dir_ / "settings.json";
    Put(target, "old content");
    EXPECT_THROW(AtomicWriteFile(target,
                                 [](OutputSink& sink) {
                                     // These bytes must not show up in the target: the writer
                                     // fails after producing them, before the new content takes
                                     // the old file's place.
                                     sink.Write(std::string_view("new con"));
                                     throw IoError("disk full");
                                 }),
                 IoError);
    EXPECT_EQ(Read(target), "old content");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FilesTest, ModesPrivateOrKept) {
    fs::path secret = dir_ / "secret.json";
    AtomicWriteFile(secret, Bytes("{}"), {.PrivateMode = true});
    EXPECT_EQ(Mode(secret), 0600u);

    fs::path shared = dir_ / "image.png";
    Put(shared, "x");
    ::chmod(shared.c_str(), 0640);
    // The new content arrives as a different file under the same name, so the old mode has to be
    // carried over on purpose or 0640 would be lost.
    AtomicWriteFile(shared, Bytes("y"));
    EXPECT_EQ(Mode(shared), 0640u);
}

TEST_F(FilesTest, AFileMadeReadOnlyIsNeverReplaced) {
    // No write bit for anyone: refused even where the process's rights would
    // let the rename through.
    for (const mode_t mode : {0444u, 0400u, 0555u}) {
        SCOPED_TRACE(mode);
        const fs::path target = dir_ / "kept.png";
        Put(target, "old");
        ::chmod(target.c_str(), mode);
        bool wrote = false;
        try {
            AtomicWriteFile(target, [&](OutputSink& sink) {
                wrote = true;
                sink.Write(std::string_view("new"));
            });
            ADD_FAILURE() << "replaced a read-only file";
        } catch (const IoError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Could not replace '" + target.string() + "': " + std::strerror(EACCES));
        }
        // The refusal comes before the writer is called, so no content is produced for a file that
        // cannot be replaced.
        EXPECT_FALSE(wrote);
        EXPECT_EQ(Read(target), "old");
        EXPECT_EQ(Mode(target), mode);
        EXPECT_EQ(EntryCount(), 1u);
        ::chmod(target.c_str(), 0644);
        fs::remove(target);
    }
    // Neither a missing path nor a folder counts as a read-only file.
    EXPECT_FALSE(IsReadOnlyFile(dir_ / "missing.png"));
    EXPECT_FALSE(IsReadOnlyFile(dir_));
}

TEST_F(FilesTest, AtomicWriteIntoMissingFolderFails) {
    // The parent folder is not created on demand; its absence is an error.
    EXPECT_THROW(AtomicWriteFile(dir_ / "missing" / "a.txt", Bytes("x")), IoError);
}

TEST_F(FilesTest, AtomicWriteNewFileNeverReplaces) {
    fs::path target = dir_ / "out.png";
    // An occupied name is an ordinary outcome reported through MoveResult, while real failures
    // throw, so callers have to handle both.
    EXPECT_EQ(AtomicWriteNewFile(target, Bytes("first")), MoveResult::Moved);
    EXPECT_EQ(AtomicWriteNewFile(target, Bytes("second")), MoveResult::TargetExists);
    EXPECT_EQ(Read(target), "first");
    EXPECT_EQ(EntryCount(), 1u);
    // When the writer throws, its error reaches the caller, and neither the final name nor a
    // temporary may remain.
    EXPECT_THROW(AtomicWriteNewFile(dir_ / "other.png",
                                    [](OutputSink& sink) {
                                        sink.Write(std::string_view("part"));
                                        throw IoError("encoder failed");
                                    }),
                 IoError);
    EXPECT_FALSE(fs::exists(dir_ / "other.png"));
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FilesTest, MoveWithoutOverwriteNeverReplaces) {
    fs::path a = dir_ / "a.png", b = dir_ / "b.png", c = dir_ / "c.png";
    Put(a, "A");
    Put(b, "B");
    EXPECT_EQ(MoveWithoutOverwrite(a, b), MoveResult::TargetExists);
    EXPECT_EQ(Read(a), "A");
    EXPECT_EQ(Read(b), "B");
    EXPECT_EQ(MoveWithoutOverwrite(a, c), MoveResult::Moved);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(Read(c), "A");
    // A missing source is thrown as an error and not reported as a MoveResult.
    EXPECT_THROW(MoveWithoutOverwrite(dir_ / "nothing", dir_ / "d"), FileNotFoundError);
}

TEST_F(FilesTest, CopyWithoutOverwriteNeverReplaces) {
    fs::path a = dir_ / "a", b = dir_ / "b";
    Put(a, "data");
    // A successful copy also reports Moved, although the source stays where it is.
    EXPECT_EQ(CopyWithoutOverwrite(a, b), MoveResult::Moved);
    EXPECT_EQ(Read(b), "data");
    Put(a, "changed");
    EXPECT_EQ(CopyWithoutOverwrite(a, b), MoveResult::TargetExists);
    EXPECT_EQ(Read(b), "data");
    EXPECT_EQ(EntryCount(), 2u);
}

TEST_F(FilesTest, RemoveStaleTempFilesTakesOnlyOldLeftoversOfThatTarget) {
    fs::path target = dir_ / "k.json";
    // last_write_time works on this same clock, so the cut-off and the time stamps set below can
    // be compared directly.
    const auto now = fs::file_time_type::clock::now();
    const auto old = now - std::chrono::hours(1);
    // The first row is a proper leftover, and each later row departs from it in one respect: its
    // age, a character that is no hex digit, too few digits, another target's name, or being the
    // target itself.
    struct Entry {
        const char* name;
        bool old;
        bool removed;
    } entries[] = {
        {".k.json.0123456789abcdef.tmp", true, true},
        {".k.json.fedcba9876543210.tmp", false, false},  // a write in progress
        {".k.json.0123456789abcdeX.tmp", true, false},   // not a temporary name
        {".k.json.0123.tmp", true, false},
        {".other.json.0123456789abcdef.tmp", true, false},
        {"k.json", true, false},
    };
    for (const auto& e : entries) {
        Put(dir_ / e.name, "x");
        // A time one minute ahead puts the fresh entry clearly after the cut-off, whatever the
        // resolution of the file system's time stamps.
        fs::last_write_time(dir_ / e.name, e.old ? old : now + std::chrono::minutes(1));
    }
    RemoveStaleTempFiles(target, now);
    for (const auto& e : entries) EXPECT_EQ(fs::exists(dir_ / e.name), !e.removed) << e.name;
    RemoveStaleTempFiles(dir_ / "missing" / "k.json", now);  // a missing folder is no failure
}

TEST_F(FilesTest, ReadFileBytesWithCap) {
    fs::path p = dir_ / "blob";
    Put(p, "0123456789");
    // The cap is inclusive: ten bytes pass a limit of 10 and fail a limit of 9.
    EXPECT_EQ(ReadFileBytes(p, 10), Bytes("0123456789"));
    EXPECT_THROW(ReadFileBytes(p, 9), IoError);
    EXPECT_THROW(ReadFileBytes(dir_ / "absent", 100), FileNotFoundError);
    EXPECT_THROW(ReadFileBytes(dir_, 100), IoError);
}

TEST_F(FilesTest, FileReaderReadsAnyPieceAndRefusesWhatTheFileDoesNotHold) {
    fs::path p = dir_ / "blob";
    Put(p, "0123456789");
    const FileReader file(p);
    EXPECT_EQ(file.Size(), 10u);
    std::vector<uint8_t> piece(4);
    file.ReadAt(6, piece);
    EXPECT_EQ(piece, Bytes("6789"));
    // Reading nothing is allowed and must not throw.
    file.ReadAt(0, std::span(piece).first(0));
    // Past the end, also of a file cut short since it was opened.
    EXPECT_THROW(file.ReadAt(7, piece), IoError);
    // ofstream truncates the file in place, so the open reader now faces two bytes although it saw
    // ten when it was opened. Replacing the file by a rename would have left the reader with the
    // old content.
    Put(p, "01");
    EXPECT_THROW(file.ReadAt(0, piece), IoError);
    EXPECT_THROW(FileReader(dir_ / "absent"), FileNotFoundError);
    // Braces are needed here: written with parentheses, the statement would declare a variable
    // named dir_ instead of opening the folder.
    EXPECT_THROW(FileReader{dir_}, IoError);
}

// Runs `child` in a forked process and returns what it wrote to the pipe
// it is given; the child ends with _exit, never returning into the test.
template <typename Child>
std::string InChild(Child child, bool killAfterFirstLine = false) {
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    // fork returns 0 in the child only; this branch never leaves the function there, or the child
    // would go on to run the remaining tests as well.
    if (pid == 0) {
        ::close(pipeFds[0]);
        child(pipeFds[1]);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string out;
    char buffer[256];
    // The parent has closed its own write end, so read returns 0 once the child is gone. With that
    // end still open the loop would never see the end of the output.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<size_t>(n));
        // The first full line says that the child has reached the point the test wants. SIGKILL
        // cannot be handled, so no destructor or clean-up code runs and the files stay as they are
        // at that moment.
        if (killAfterFirstLine && out.find('\n') != std::string::npos) {
            ::kill(pid, SIGKILL);
            break;
        }
    }
    ::close(pipeFds[0]);
    // Waiting for the child means that its descriptors and locks are released before the test
    // looks at the folder.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}

// Writes straight to the descriptor, since text held in a stream buffer would be lost when the
// child is killed or leaves through _exit.
void Say(int fd, const std::string& text) {
    const std::string line = text + "\n";
    EXPECT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
}

// Goes by the extension alone, so it finds the temporaries of any target in the folder.
std::vector<fs::path> TempFilesIn(const fs::path& dir) {
    std::vector<fs::path> temps;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".tmp") temps.push_back(entry.path());
    return temps;
}

TEST_F(FilesTest, AKilledSavesTemporaryIsRemovedByTheNextSaveOfThatFile) {
    const fs::path target = dir_ / "doc.zamo", other = dir_ / "other.zamo";
    Put(target, "old");
    // Killed in the middle of writing: the old file stays, a temporary is left.
    InChild(
        [&](int out) {
            // The child reports from inside the writer and then sleeps in pause, so the kill is
            // sure to hit a save that has begun and not finished.
            AtomicWriteFile(target, [&](OutputSink& sink) {
                sink.Write(std::string_view("half of the new"));
                Say(out, "writing");
                ::pause();
            });
        },
        true);
    EXPECT_EQ(Read(target), "old");
    ASSERT_EQ(TempFilesIn(dir_).size(), 1u);

    // Saving another file leaves it; the next save of the same file removes it.
    AtomicWriteFile(other, Bytes("x"));
    EXPECT_EQ(TempFilesIn(dir_).size(), 1u);
    // The dead process no longer holds its temporary, which is how this save can tell it from one
    // still in use.
    AtomicWriteFile(target, Bytes("new"));
    EXPECT_EQ(Read(target), "new");
    EXPECT_TRUE(TempFilesIn(dir_).empty());
}

TEST_F(FilesTest, ASaveInProgressKeepsItsTemporaryWhileTheSameFileIsSavedAgain) {
    const fs::path target = dir_ / "doc.zamo";
    AtomicWriteFile(target, [&](OutputSink& sink) {
        sink.Write(std::string_view("outer"));
        // Runs a complete save while the outer one still holds its temporary. The single temporary
        // seen afterwards is the outer one, as the inner save has already put its own in place.
        AtomicWriteFile(target, Bytes("inner"));
        EXPECT_EQ(TempFilesIn(dir_).size(), 1u);
    });
    // The outer save finishes last, so its content wins.
    EXPECT_EQ(Read(target), "outer");
    EXPECT_TRUE(TempFilesIn(dir_).empty());
}

// Each save removes the temporaries nobody holds; one another save has just
// created but not yet locked must not be among them.
TEST_F(FilesTest, TwoThreadsSavingOneFileNeverRemoveEachOthersTemporary) {
    const fs::path target = dir_ / "doc.zamo";
    std::atomic<int> failures{0};
    auto saves = [&](char fill) {
        for (int i = 0; i < 500; ++i) {
            try {
                // If one thread removed the temporary the other is using, that save could not
                // finish and would throw, which the handler below counts.
                AtomicWriteFile(target, std::vector<uint8_t>(64 + i, static_cast<uint8_t>(fill)));
            } catch (const IoError&) {
                ++failures;
            }
        }
    };
    std::thread a(saves, 'a'), b(saves, 'b');
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FilesTest, WriteErrorsNameTheFileTheUserChose) {
    const fs::path target = dir_ / "doc.zamo";
    // A file-size limit makes the write fail as a full disk would.
    const std::string message = InChild([&](int out) {
        // By default SIGXFSZ ends the process. When it is ignored, the write fails with EFBIG
        // instead and the error path can be tested.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit applies to the whole process and, with the hard limit lowered too, cannot
        // normally be raised again, so it is set in a child. The 100,000 bytes written below go
        // well past 4096.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            AtomicWriteFile(target, std::vector<uint8_t>(100'000, 7));
        } catch (const IoError& error) {
            Say(out, error.what());
        }
    });
    EXPECT_EQ(message, "Could not write '" + target.string() + "': File too large\n");
    EXPECT_TRUE(TempFilesIn(dir_).empty());
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(FilesTest, ForkedProcessesNeverShareGuidsOrTemporaryNames) {
    Guid::NewGuid();  // whatever a generator of this process holds is now in use
    const fs::path target = dir_ / "doc.zamo";
    const auto child = [&](int out) {
        Say(out, Guid::NewGuid().ToString());
        // The name is read from inside the writer, because the temporary is gone once the save
        // returns.
        AtomicWriteFile(target, [&](OutputSink&) { Say(out, TempFilesIn(dir_).at(0).filename().string()); });
    };
    // The children run one after the other, and the parent makes no id in between, so both start
    // from a copy of the same memory. A generator that kept its state across fork would give them
    // the same values.
    const std::string first = InChild(child), second = InChild(child);
    ASSERT_EQ(std::count(first.begin(), first.end(), '\n'), 2);
    const std::string firstGuid = first.substr(0, first.find('\n')), secondGuid = second.substr(0, second.find('\n'));
    EXPECT_NE(firstGuid, secondGuid);
    // What follows the first line break is the temporary's name, compared here apart from the ids.
    EXPECT_NE(first.substr(first.find('\n')), second.substr(second.find('\n')));
    // The parent's next id must not repeat one that the first child was given either.
    EXPECT_NE(Guid::NewGuid().ToString(), firstGuid);
}

}  // namespace
}  // namespace zamo
