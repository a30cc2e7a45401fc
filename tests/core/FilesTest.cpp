#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sys/stat.h>

#include "core/Files.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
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
    static mode_t Mode(const fs::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
    size_t EntryCount() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())); }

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
    AtomicWriteFile(shared, Bytes("y"));
    EXPECT_EQ(Mode(shared), 0640u);
}

TEST_F(FilesTest, AtomicWriteIntoMissingFolderFails) {
    EXPECT_THROW(AtomicWriteFile(dir_ / "missing" / "a.txt", Bytes("x")), IoError);
}

TEST_F(FilesTest, AtomicWriteNewFileNeverReplaces) {
    fs::path target = dir_ / "out.png";
    EXPECT_EQ(AtomicWriteNewFile(target, Bytes("first")), MoveResult::Moved);
    EXPECT_EQ(AtomicWriteNewFile(target, Bytes("second")), MoveResult::TargetExists);
    EXPECT_EQ(Read(target), "first");
    EXPECT_EQ(EntryCount(), 1u);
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
    EXPECT_THROW(MoveWithoutOverwrite(dir_ / "nothing", dir_ / "d"), FileNotFoundError);
}

TEST_F(FilesTest, CopyWithoutOverwriteNeverReplaces) {
    fs::path a = dir_ / "a", b = dir_ / "b";
    Put(a, "data");
    EXPECT_EQ(CopyWithoutOverwrite(a, b), MoveResult::Moved);
    EXPECT_EQ(Read(b), "data");
    Put(a, "changed");
    EXPECT_EQ(CopyWithoutOverwrite(a, b), MoveResult::TargetExists);
    EXPECT_EQ(Read(b), "data");
    EXPECT_EQ(EntryCount(), 2u);
}

TEST_F(FilesTest, RemoveStaleTempFilesTakesOnlyOldLeftoversOfThatTarget) {
    fs::path target = dir_ / "k.json";
    const auto now = fs::file_time_type::clock::now();
    const auto old = now - std::chrono::hours(1);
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
        fs::last_write_time(dir_ / e.name, e.old ? old : now + std::chrono::minutes(1));
    }
    RemoveStaleTempFiles(target, now);
    for (const auto& e : entries) EXPECT_EQ(fs::exists(dir_ / e.name), !e.removed) << e.name;
    RemoveStaleTempFiles(dir_ / "missing" / "k.json", now);  // a missing folder is no failure
}

TEST_F(FilesTest, ReadFileBytesWithCap) {
    fs::path p = dir_ / "blob";
    Put(p, "0123456789");
    EXPECT_EQ(ReadFileBytes(p, 10), Bytes("0123456789"));
    EXPECT_THROW(ReadFileBytes(p, 9), IoError);
    EXPECT_THROW(ReadFileBytes(dir_ / "absent", 100), FileNotFoundError);
    EXPECT_THROW(ReadFileBytes(dir_, 100), IoError);
}

}  // namespace
}  // namespace zamo
