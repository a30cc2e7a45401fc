/*
 * Tests, on real files, how AppPaths picks, migrates and guards the configuration folder and how
 * FileSettingsStore keeps one file per key inside it. The fixtures point a fake environment at a
 * temporary folder; AppPaths turns that environment into a path, and the store is built over the
 * AppPaths. Legacy folders are copied once per AppPaths instance, so a test has to lay them out
 * before it first asks for the directory. The in-memory store is held to the same key rules as the
 * file store, and the last test covers the host that hands out the current store.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include "core/Json.h"
#include "shell/platform/AppPaths.h"
#include "shell/settings/FileSettingsStore.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;
using test::FakeEnvironment;
using test::ModeOf;
using test::ReadText;
using test::TempFolder;
using test::WriteText;

class ConfigFolderTest : public ::testing::Test {
protected:
    // The body runs after temp_ and env_ are constructed, so base() can already be used here.
    // Nothing is created under base(): a test, AppPaths or the store has to make the folders.
    ConfigFolderTest() { env_.Variables["XDG_CONFIG_HOME"] = base().string(); }
    fs::path base() const { return temp_.Path() / "config"; }
    fs::path folder() const { return base() / "Zamo"; }

    TempFolder temp_;
    FakeEnvironment env_;
};

TEST_F(ConfigFolderTest, BaseFolderFollowsXdgThenHomeThenUserDatabase) {
    // An absolute xdg is taken as it is, while home and database get ".config" added. An empty or
    // relative value counts as unset: "relative/cfg" with home "/home/u" gives "/home/u/.config".
    struct Case {
        std::optional<std::string> xdg, home;
        std::optional<fs::path> database;
        std::optional<fs::path> expected;
    } cases[] = {
        {"/x/cfg", "/home/u", "/db", fs::path("/x/cfg")},
        {"", "/home/u", "/db", fs::path("/home/u/.config")},
        {"relative/cfg", "/home/u", "/db", fs::path("/home/u/.config")},
        {std::nullopt, std::nullopt, "/db", fs::path("/db/.config")},
        {std::nullopt, "relative", "/db", fs::path("/db/.config")},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},  // never a shared temporary folder
    };
    for (const auto& c : cases) {
        FakeEnvironment env;
        // An unset variable is left out of the map, so that "unset" and "set but empty" reach
        // AppPaths as two different inputs.
        if (c.xdg) env.Variables["XDG_CONFIG_HOME"] = *c.xdg;
        if (c.home) env.Variables["HOME"] = *c.home;
        env.DatabaseHome = c.database;
        AppPaths paths(env);
        EXPECT_EQ(paths.GetBaseDirectory(), c.expected) << c.xdg.value_or("-") << " " << c.home.value_or("-");
    }
    FakeEnvironment none;
    AppPaths paths(none);
    // Without a base folder there is no configuration folder either; callers have to handle
    // nullopt.
    EXPECT_EQ(paths.GetConfigDirectory(), std::nullopt);
}

TEST_F(ConfigFolderTest, MigrationOnlyCreatesTheFolderWhenNoLegacyFolderExists) {
    AppPaths paths(env_);
    EXPECT_EQ(paths.GetConfigDirectory(), folder());
    EXPECT_TRUE(fs::is_directory(folder()));
    EXPECT_EQ(ModeOf(folder()), 0700u);
    EXPECT_TRUE(fs::is_empty(folder()));
}

TEST_F(ConfigFolderTest, MigrationCopiesLegacyFilesWithoutOverwriting) {
    // The legacy folders are merged file by file, and the first holder of a name wins:
    // app_preferences.json is in both DurvApp and durv, and DurvApp's text is kept. A file already
    // in the new folder beats them all, as "current" does over Durv's layout. "durv" and "Durv"
    // are two folders only on a case-sensitive file system.
    WriteText(base() / "DurvApp" / "app_preferences.json", "from DurvApp");
    WriteText(base() / "durv" / "app_preferences.json", "from durv");
    WriteText(base() / "durv" / "plugins" / "a" / "a.plugin.json", "plugin");
    WriteText(base() / "Durv" / "layout_settings.json", "from Durv");
    WriteText(folder() / "layout_settings.json", "current");
    fs::create_directory_symlink(base() / "durv", base() / "DurvLinked");

    AppPaths paths(env_);
    ASSERT_EQ(paths.GetConfigDirectory(), folder());
    EXPECT_EQ(ReadText(folder() / "app_preferences.json"), "from DurvApp");
    EXPECT_EQ(ReadText(folder() / "plugins" / "a" / "a.plugin.json"), "plugin");
    EXPECT_EQ(ReadText(folder() / "layout_settings.json"), "current");
    // Copies end with owner-only modes, for single files and for nested folders alike.
    EXPECT_EQ(ModeOf(folder() / "app_preferences.json"), 0600u);
    EXPECT_EQ(ModeOf(folder() / "plugins"), 0700u);

    // Once per instance: a deleted folder is not migrated again, and the
    // store's next write recreates it.
    fs::remove_all(folder());
    // The path is still returned although nothing exists there, so a path from GetConfigDirectory
    // is no proof that the folder exists.
    EXPECT_EQ(paths.GetConfigDirectory(), folder());
    EXPECT_FALSE(fs::exists(folder()));
    FileSettingsStore store(paths);
    EXPECT_TRUE(store.Write("recent-files.json", "[]"));
    EXPECT_EQ(ReadText(folder() / "recent-files.json"), "[]");
    // The legacy folders still hold this file; its absence shows that the store recreated the
    // folder without copying them again.
    EXPECT_FALSE(fs::exists(folder() / "app_preferences.json"));
}

TEST_F(ConfigFolderTest, LegacyFolderThatIsALinkIsNotCopied) {
    WriteText(temp_.Path() / "elsewhere" / "app_preferences.json", "planted");
    // create_directory_symlink does not make missing parents, so the base folder has to exist
    // before the link.
    fs::create_directories(base());
    fs::create_directory_symlink(temp_.Path() / "elsewhere", base() / "DurvApp");
    AppPaths paths(env_);
    // Called for its side effect: this is what would run the copy.
    paths.GetConfigDirectory();
    EXPECT_FALSE(fs::exists(folder() / "app_preferences.json"));
}

TEST_F(ConfigFolderTest, UnsafeFolderIsNotUsed) {
    // A refused folder shows in three ways: no directory, a failed write, and a read that finds
    // nothing. The read matters most in the link case below, where a followed link would return
    // the "{}" stored in the target.
    auto expectRefused = [&](AppPaths& paths) {
        EXPECT_EQ(paths.GetConfigDirectory(), std::nullopt);
        FileSettingsStore store(paths);
        EXPECT_FALSE(store.Write("app_preferences.json", "{}"));
        EXPECT_EQ(store.Read("app_preferences.json"), std::nullopt);
    };
    {
        // A symbolic link, even to a folder of the user's own.
        fs::create_directories(temp_.Path() / "target");
        WriteText(temp_.Path() / "target" / "app_preferences.json", "{}");
        fs::create_directories(base());
        fs::create_directory_symlink(temp_.Path() / "target", folder());
        AppPaths paths(env_);
        expectRefused(paths);
        // Removes the link itself and not its target, which frees the name for the next block.
        fs::remove(folder());
    }
    {
        // A folder of another user.
        fs::create_directories(folder());
        FakeEnvironment other = env_;
        // The folder really belongs to the user running the test; shifting the expected user id by
        // one makes it look foreign without needing the rights to change an owner.
        other.User = env_.User + 1;
        AppPaths paths(other);
        expectRefused(paths);
        // fs::remove throws on a folder that is not empty, so this line also fails the test if the
        // refused store left something inside.
        fs::remove(folder());
    }
    {
        WriteText(folder(), "a file, not a folder");
        AppPaths paths(env_);
        expectRefused(paths);
    }
}

// The base fixture is constructed first, so env_ already carries XDG_CONFIG_HOME when paths_ is
// built from it. store_ is built from paths_ and therefore has to stay declared after it.
class FileStoreTest : public ConfigFolderTest {
protected:
    AppPaths paths_{env_};
    FileSettingsStore store_{paths_};
};

TEST_F(FileStoreTest, ReadWriteDelete) {
    EXPECT_EQ(store_.Read("never-written.json"), std::nullopt);
    // Deleting a key that does not exist counts as success.
    EXPECT_TRUE(store_.Delete("never-written.json"));
    EXPECT_TRUE(store_.Write("a.json", "{\"x\": \"é\"}"));
    EXPECT_EQ(store_.Read("a.json"), "{\"x\": \"é\"}");
    // An empty payload is a stored value: it reads back as "", which differs from the nullopt of a
    // missing key.
    EXPECT_TRUE(store_.Write("empty.json", ""));
    EXPECT_EQ(store_.Read("empty.json"), "");
    EXPECT_TRUE(store_.Delete("a.json"));
    EXPECT_EQ(store_.Read("a.json"), std::nullopt);
    // Only empty.json is left, so neither the writes nor the delete left a temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
}

TEST_F(FileStoreTest, ReadSkipsTheByteOrderMarkAndRepairsBadBytes) {
    fs::create_directories(folder());
    WriteText(folder() / "bom.json", "\xEF\xBB\xBF{}");
    // The literal is split because a hex escape takes every hex digit that follows, and "b" is
    // one. The byte FF cannot occur in UTF-8, so it reads back as U+FFFD, the bytes EF BF BD,
    // while its neighbours are kept.
    WriteText(folder() / "bad.json",
              "a\xFF"
              "b");
    EXPECT_EQ(store_.Read("bom.json"), "{}");
    EXPECT_EQ(store_.Read("bad.json"),
              "a\xEF\xBF\xBD"
              "b");
}

TEST_F(FileStoreTest, KeysThatAreNotPlainFileNamesAreRefused) {
    MemorySettingsStore memory;
    // The last key needs its explicit length 3; without it the string would end at the zero byte
    // and become the valid key "a". A backslash is refused too, although Linux allows it in a file
    // name.
    for (std::string key : {std::string(""), std::string("."), std::string(".."), std::string("../escape.json"),
                            std::string("sub/a.json"), std::string("sub\\a.json"), std::string("a\0b", 3)}) {
        // Both stores face the same keys, so code tested over the memory store cannot come to rely
        // on a key that the file store would refuse.
        for (ISettingsStore* store : {static_cast<ISettingsStore*>(&store_), static_cast<ISettingsStore*>(&memory)}) {
            EXPECT_FALSE(store->Write(key, "x")) << key;
            EXPECT_EQ(store->Read(key), std::nullopt) << key;
            EXPECT_FALSE(store->Delete(key)) << key;
        }
    }
    EXPECT_FALSE(fs::exists(base() / "escape.json"));
    EXPECT_FALSE(fs::exists(folder() / "sub"));
}

TEST_F(FileStoreTest, FolderEndsAt0700AndFileAt0600WhateverTheyWere) {
    fs::create_directories(folder());
    WriteText(folder() / "app_preferences.json", "old");
    ::chmod(folder().c_str(), 0777);
    ::chmod((folder() / "app_preferences.json").c_str(), 0666);
    // chmod ignores the umask, so the folder and the file really start wide open. A single write
    // has to narrow both.
    EXPECT_TRUE(store_.Write("app_preferences.json", "new"));
    EXPECT_EQ(ModeOf(folder()), 0700u);
    EXPECT_EQ(ModeOf(folder() / "app_preferences.json"), 0600u);
    EXPECT_EQ(ReadText(folder() / "app_preferences.json"), "new");
}

TEST_F(FileStoreTest, StaleTemporaryFileOfAnEarlierRunIsRemoved) {
    fs::create_directories(folder());
    // A dot, the key, sixteen hex digits and ".tmp": the name has to keep this shape to be
    // recognised as a leftover of this key.
    const fs::path stale = folder() / ".app_preferences.json.00000000deadbeef.tmp";
    WriteText(stale, "half a file");
    // Dated back an hour so that it counts as abandoned; a fresh file of this shape could belong
    // to a write still in progress. The older fixed name below is removed even when it is new.
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(1));
    // The single temporary name that older writers used.
    const fs::path legacy = folder() / "app_preferences.json.tmp";
    WriteText(legacy, "half a file");
    // Clean-up is limited to the key being written, so another key's temporary file has to
    // survive.
    const fs::path otherKey = folder() / "recent_files.json.tmp";
    WriteText(otherKey, "another key's");
    EXPECT_TRUE(store_.Write("app_preferences.json", "{}"));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(legacy));
    EXPECT_TRUE(fs::exists(otherKey));
    EXPECT_EQ(ReadText(folder() / "app_preferences.json"), "{}");
}

// A folder whose contents and mode cannot change (the immutable attribute),
// so the store cannot make it writable again.
class ImmutableFolder {
public:
    // Setting the attribute can fail, for lack of rights or of file system support. The
    // constructor does not throw then, so check Active() before relying on the folder being
    // locked.
    explicit ImmutableFolder(const fs::path& folder) : folder_(folder) { Set(true); }
    // The attribute has to be cleared before the fixture's TempFolder is destroyed, or its
    // contents could not be deleted. A local object in the test body goes first, which gives that
    // order.
    ~ImmutableFolder() {
        if (active_) Set(false);
    }
    bool Active() const { return active_; }

private:
    void Set(bool on) {
        int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            // Only the immutable bit changes; the folder's other attributes are read first and
            // written back as they were.
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            // True only after a successful switch on. A successful switch off also yields false
            // because of "&& on", so the destructor has nothing more to undo.
            active_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 && on;
        }
        ::close(fd);
    }
    fs::path folder_;
    bool active_ = false;
};

TEST_F(FileStoreTest, WriteIntoReadOnlyFolderFailsAndKeepsTheOldContent) {
    ASSERT_TRUE(store_.Write("app_preferences.json", "old content"));
    ImmutableFolder readOnly(folder());
    if (!readOnly.Active()) GTEST_SKIP() << "cannot make a folder read-only here";
    EXPECT_FALSE(store_.Write("app_preferences.json", "new content"));
    EXPECT_EQ(store_.Read("app_preferences.json"), "old content");
    // The failed write left no temporary file beside the old one.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
}

TEST_F(FileStoreTest, TwoWritersOfOneKeyNeverLeaveAPartialFile) {
    // Payloads of different lengths, so a torn or mixed file would not parse.
    auto payload = [](int writer, int i) {
        // The padding runs from 0 to 2999 characters. Writer 1 starts at 1000; writer 2 starts at
        // 2000, reaches 2999 at i = 27 and wraps to 36 at i = 28, so long and short payloads keep
        // replacing each other.
        return "{\"writer\": " + std::to_string(writer) + ", \"i\": " + std::to_string(i) + ", \"pad\": \"" +
               std::string(static_cast<size_t>((i * 37 + writer * 1000) % 3000), 'x') + "\"}";
    };
    // The key has to exist before the reader starts, because the reader counts a missing file as a
    // bad read.
    ASSERT_TRUE(store_.Write("layout_settings.json", payload(0, 0)));
    std::atomic<bool> done{false};
    std::atomic<int> failedWrites{0}, badReads{0};
    auto writer = [&](int id) {
        for (int i = 0; i < 1000; ++i)
            if (!store_.Write("layout_settings.json", payload(id, i))) ++failedWrites;
    };
    std::thread reader([&] {
        while (!done) {
            auto text = store_.Read("layout_settings.json");
            try {
                // A missing file is thrown into the same handler as a parse error, so both raise
                // the one counter.
                if (!text) throw std::runtime_error("missing");
                ParseJson(*text);
            } catch (const std::exception&) {
                ++badReads;
            }
        }
    });
    std::thread a(writer, 1), b(writer, 2);
    a.join();
    b.join();
    // Set only after both writers have ended, so the reader runs for as long as they do. Joining
    // the reader before this line would never return.
    done = true;
    reader.join();
    EXPECT_EQ(failedWrites, 0);
    EXPECT_EQ(badReads, 0);
    auto last = store_.Read("layout_settings.json");
    ASSERT_TRUE(last);
    EXPECT_NO_THROW(ParseJson(*last));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
}

TEST(SettingsStoreHost, RefusesANullStore) {
    try {
        SettingsStoreHost::SetCurrent(nullptr);
        // Reached only if SetCurrent accepts the null. An exception of another type would pass the
        // handler below and fail the test as well.
        FAIL();
    } catch (const ArgumentNullError& e) {
        EXPECT_EQ(e.ParamName(), "value");
    }
}

}  // namespace
}  // namespace zamo
