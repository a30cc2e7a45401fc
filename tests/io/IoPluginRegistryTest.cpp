/*
 * Drives IoPluginRegistry, which hands files to plugins by extension, with a fake plugin that
 * records its calls and can run a hook. The registry is reached through static calls and its state
 * outlives a test, so the fixture clears it before and after each one. The tests go from
 * registration and its refusals, through import and export routing and the wrapping of plugin
 * errors, to clearing the registry while a plugin runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

#include "core/Errors.h"
#include "io/IoPluginRegistry.h"
#include "io/IoTestSupport.h"

namespace zamo {
namespace {

// Stands in for a real plugin. Its public fields let a test choose the result and read back the
// last call, and the one hook, onImport, runs in both Import and Export.
class FakePlugin : public IIoPlugin {
public:
    FakePlugin(std::string id, std::vector<std::string> extensions)
        : id_(std::move(id)), extensions_(std::move(extensions)) {}

    std::string Id() const override { return id_; }
    std::vector<std::string> Extensions() const override { return extensions_; }

    RgbaImage Import(const std::filesystem::path& path) override {
        // The call is recorded before the hook runs, so it is counted even when the hook throws.
        ++imports;
        lastPath = path;
        if (onImport) onImport();
        return result;
    }

    void Export(std::span<const uint8_t> rgba, int32_t width, int32_t height, const std::filesystem::path& path,
                std::string_view settings) override {
        // The hook comes first here, so an export that throws records nothing.
        if (onImport) onImport();
        // The span only views the caller's memory, so the bytes are copied for checks made after
        // the call.
        exported.assign(rgba.begin(), rgba.end());
        exportedWidth = width;
        exportedHeight = height;
        lastPath = path;
        lastSettings = settings;
    }

    // A valid default: 2 x 1 pixels of 4 bytes are 8 bytes.
    RgbaImage result{std::vector<uint8_t>(8, 7), 2, 1};
    std::function<void()> onImport;
    int imports = 0;
    std::filesystem::path lastPath;
    std::vector<uint8_t> exported;
    int32_t exportedWidth = 0, exportedHeight = 0;
    // Differs from the empty string so that a test can tell empty settings from an export that
    // never ran.
    std::string lastSettings = "unset";

private:
    std::string id_;
    std::vector<std::string> extensions_;
};

class IoPluginRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { IoPluginRegistry::Clear(); }
    void TearDown() override { IoPluginRegistry::Clear(); }
};

std::shared_ptr<FakePlugin> Plugin(std::string id, std::vector<std::string> extensions) {
    return std::make_shared<FakePlugin>(std::move(id), std::move(extensions));
}

using test::MessageOf;

TEST_F(IoPluginRegistryTest, RegisterRefusesBadOrClashingPlugins) {
    EXPECT_FALSE(IoPluginRegistry::Register(nullptr));
    EXPECT_FALSE(IoPluginRegistry::Register(Plugin("", {"abc"})));
    EXPECT_FALSE(IoPluginRegistry::Register(Plugin("  ", {"abc"})));
    EXPECT_FALSE(IoPluginRegistry::Register(Plugin("empty", {})));
    // One blank extension refuses the whole plugin, although "abc" is usable.
    EXPECT_FALSE(IoPluginRegistry::Register(Plugin("blank", {"abc", " "})));
    // Every extension the system handles itself is reserved, in any case.
    for (const char* reserved : {"PNG", "jpeg", "tiff", "dds", "psd", "psb", "kra", "durv", "durv-enc", "zamo", "dq",
                                 "Zamo-Enc", "exr", "avif", "svg", "SVGZ"})
        EXPECT_FALSE(IoPluginRegistry::Register(Plugin("claims", {"xyz", reserved}))) << reserved;

    EXPECT_TRUE(IoPluginRegistry::Register(Plugin("gimp", {"xcf", "XCF2"})));
    // The id alone clashes here; the extension "other" is free.
    EXPECT_FALSE(IoPluginRegistry::Register(Plugin("gimp", {"other"})));
    // Ids differ by case, so both register; extensions clash ignoring case.
    EXPECT_TRUE(IoPluginRegistry::Register(Plugin("GIMP", {"pdn"})));
    // "fresh" is free, but "xcf2" matches the "XCF2" registered above.
    EXPECT_FALSE(IoPluginRegistry::Register(Plugin("late", {"fresh", "xcf2"})));
    // Nothing of the refused plugin was kept.
    EXPECT_TRUE(IoPluginRegistry::Register(Plugin("fresh", {"fresh"})));
}

TEST_F(IoPluginRegistryTest, PluginsThatThrowFromTheirPropertiesAreRefused) {
    // The id can be read but the extension list throws. Register must answer false and not let the
    // exception out.
    class Broken : public FakePlugin {
    public:
        Broken() : FakePlugin("broken", {"brk"}) {}
        std::vector<std::string> Extensions() const override { throw std::runtime_error("no list"); }
    };
    EXPECT_FALSE(IoPluginRegistry::Register(std::make_shared<Broken>()));
}

TEST_F(IoPluginRegistryTest, TryImportAsksTheOwnerOfTheExtension) {
    const auto plugin = Plugin("raw", {"raw"});
    ASSERT_TRUE(IoPluginRegistry::Register(plugin));
    // No owner is an empty result, not an error, and the plugin is not asked, as the import count
    // below shows.
    EXPECT_FALSE(IoPluginRegistry::TryImport("/photos/shot.png"));
    EXPECT_FALSE(IoPluginRegistry::TryImport("/photos/noextension"));
    EXPECT_EQ(plugin->imports, 0);

    const std::optional<RgbaImage> image = IoPluginRegistry::TryImport("/photos/shot.RAW");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width, 2);
    EXPECT_EQ(image->Height, 1);
    EXPECT_EQ(image->Rgba, std::vector<uint8_t>(8, 7));
    // The extension is matched without regard to case, but the plugin receives the path as the
    // caller wrote it.
    EXPECT_EQ(plugin->lastPath, "/photos/shot.RAW");

    IoPluginRegistry::Clear();
    EXPECT_FALSE(IoPluginRegistry::TryImport("/photos/shot.raw"));
}

TEST_F(IoPluginRegistryTest, ImportedBuffersMustMatchTheirSize) {
    const auto plugin = Plugin("sized", {"sz"});
    ASSERT_TRUE(IoPluginRegistry::Register(plugin));
    // Expected sizes are width * height * 4. The first case has the 0 bytes it expects and is
    // still refused, so a zero side is an error in itself. A width of -1 is counted as unsigned
    // 4294967295, and times 4 in 64 bits that is 17179869180.
    struct Case {
        RgbaImage Result;
        const char* Message;
    };
    const Case cases[] = {
        {{{}, 0, 5}, "IO plugin 'sized' returned 0 bytes for 0x5; expected 0."},
        {{std::vector<uint8_t>(4), 1, 0}, "IO plugin 'sized' returned 4 bytes for 1x0; expected 0."},
        {{std::vector<uint8_t>(7), 1, 2}, "IO plugin 'sized' returned 7 bytes for 1x2; expected 8."},
        {{std::vector<uint8_t>(4), -1, 1}, "IO plugin 'sized' returned 4 bytes for -1x1; expected 17179869180."},
    };
    for (const Case& c : cases) {
        plugin->result = c.Result;
        EXPECT_EQ(MessageOf([] { IoPluginRegistry::TryImport("a.sz"); }), c.Message);
    }
}

TEST_F(IoPluginRegistryTest, PluginFailuresAreWrappedUnlessTheyAreTheSystemsOwn) {
    const auto plugin = Plugin("flaky", {"fl"});
    ASSERT_TRUE(IoPluginRegistry::Register(plugin));

    plugin->onImport = [] { throw std::runtime_error("disk on fire"); };
    // Caught by hand because the test also needs the inner exception, which MessageOf does not
    // give.
    try {
        IoPluginRegistry::TryImport("x.fl");
        FAIL() << "no error";
    } catch (const ZamoException& e) {
        EXPECT_EQ(e.Message(), "IO plugin 'flaky' import failed: disk on fire");
        ASSERT_TRUE(e.InnerException());
        EXPECT_THROW(std::rethrow_exception(e.InnerException()), std::runtime_error);
    }
    // The hook set above throws from Export too, so the same failure must now be named an export.
    EXPECT_EQ(MessageOf([] { IoPluginRegistry::TryExport({}, 0, 0, "x.fl", ""); }),
              "IO plugin 'flaky' export failed: disk on fire");

    // ArgumentError is wrapped like a foreign exception; only its message is carried over, without
    // the parameter name.
    plugin->onImport = [] { throw ArgumentError("bad width", "width"); };
    EXPECT_EQ(MessageOf([] { IoPluginRegistry::TryImport("x.fl"); }), "IO plugin 'flaky' import failed: bad width");

    // An int has no message to quote, so only the prefix is compared.
    plugin->onImport = [] { throw 42; };
    EXPECT_EQ(MessageOf([] { IoPluginRegistry::TryImport("x.fl"); }).rfind("IO plugin 'flaky' import failed: ", 0), 0u);

    // A ZamoException passes through with its text unchanged and no prefix.
    plugin->onImport = [] { throw ZamoException("The plugin's own words."); };
    EXPECT_EQ(MessageOf([] { IoPluginRegistry::TryImport("x.fl"); }), "The plugin's own words.");
}

TEST_F(IoPluginRegistryTest, TryExportHandsThePixelsToTheOwner) {
    const auto plugin = Plugin("writer", {"wr"});
    ASSERT_TRUE(IoPluginRegistry::Register(plugin));
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(IoPluginRegistry::Owns("out.png"));
    EXPECT_TRUE(IoPluginRegistry::Owns("dir/out.WR"));
    // Without an owner the answer is false and no pixels reach the plugin, so the caller can turn
    // to another writer.
    EXPECT_FALSE(IoPluginRegistry::TryExport(pixels, 2, 1, "out.png", ""));
    EXPECT_TRUE(plugin->exported.empty());
    EXPECT_TRUE(IoPluginRegistry::TryExport(pixels, 2, 1, "dir/out.WR", ""));
    EXPECT_EQ(plugin->exported, pixels);
    EXPECT_EQ(plugin->exportedWidth, 2);
    EXPECT_EQ(plugin->exportedHeight, 1);
    EXPECT_EQ(plugin->lastPath, "dir/out.WR");
    // The field starts as "unset", so an empty value proves that the settings were passed on.
    EXPECT_EQ(plugin->lastSettings, "");
}

TEST_F(IoPluginRegistryTest, ClearingDuringAnImportLeavesThePluginAlive) {
    // The only owner besides the registry is the running import itself.
    auto plugin = Plugin("self-clearing", {"sc"});
    // The hook captures a weak pointer because a shared one, stored inside the plugin itself,
    // would form a cycle and keep it alive for good.
    std::weak_ptr<FakePlugin> watch = plugin;
    plugin->onImport = [watch] {
        // This runs inside TryImport, so the registry must not hold a lock that Clear needs while
        // a plugin is working.
        IoPluginRegistry::Clear();
        // The plugin is still there while it runs.
        EXPECT_FALSE(watch.expired());
    };
    // Moving the pointer gives up the test's own reference.
    ASSERT_TRUE(IoPluginRegistry::Register(std::move(plugin)));
    const std::optional<RgbaImage> image = IoPluginRegistry::TryImport("a.sc");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Rgba.size(), 8u);
    // Once TryImport has returned, its temporary reference is gone and the plugin is destroyed.
    // The image lives on in the returned value.
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(IoPluginRegistry::TryImport("a.sc"));
}

TEST_F(IoPluginRegistryTest, ImportsRunWhileOtherThreadsRegisterAndClear) {
    std::atomic<bool> stop = false;
    // Keeps registering plugins for c0 to c6 and clears the registry every fifth round, until the
    // main thread sets stop.
    std::thread churn([&] {
        for (int i = 0; !stop; ++i) {
            IoPluginRegistry::Register(Plugin("churn" + std::to_string(i), {"c" + std::to_string(i % 7)}));
            if (i % 5 == 0) IoPluginRegistry::Clear();
        }
    });
    int imported = 0;
    for (int i = 0; i < 2000; ++i) {
        auto plugin = Plugin("main" + std::to_string(i), {"mn"});
        plugin->onImport = [] { IoPluginRegistry::Clear(); };
        // The other thread may clear the registry between the two calls, so an import can find no
        // owner. The number of successes therefore depends on timing, and the test asks only for
        // more than zero.
        if (IoPluginRegistry::Register(plugin) && IoPluginRegistry::TryImport("file.mn")) ++imported;
        // May meet a plugin of the other thread or none; the point is that the lookup survives the
        // churn, so the result is ignored.
        IoPluginRegistry::TryImport("file.c3");
    }
    stop = true;
    // The thread uses stop by reference, and destroying a std::thread that was not joined ends the
    // program.
    churn.join();
    EXPECT_GT(imported, 0);
}

}  // namespace
}  // namespace zamo
