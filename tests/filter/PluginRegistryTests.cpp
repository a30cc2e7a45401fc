/*
 * Exercises the plugin registry from registration to dispatch, with small plugins whose behaviour
 * is a lambda. The fixture empties the static registry around each of its tests. Layers then go
 * mostly through FilterOps::ApplyFilterMasked, where a failing plugin must surface as a
 * ZamoException with the pixels put back. The sepia and duotone plugins are also called directly,
 * without the registry, against a table of exact bytes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "FilterTestSupport.h"
#include "core/Errors.h"
#include "filter/ExamplePlugins.h"
#include "filter/FilterOps.h"
#include "filter/PluginRegistry.h"

namespace zamo {
namespace {

using test::MakeLayer;
using test::NoiseLayer;
using test::Params;

// Hands the pixel buffer to the given function and ignores size and parameters. The function may
// resize the buffer or throw, which is how the failure tests misbehave on purpose.
class LambdaPlugin final : public IFilterPlugin {
public:
    using Body = std::function<void(std::vector<uint8_t>&)>;
    LambdaPlugin(std::string id, Body body) : id_(std::move(id)), body_(std::move(body)) {}
    std::string Id() const override { return id_; }
    std::string Label() const override { return "Label of " + id_; }
    void Apply(std::vector<uint8_t>& rgba, int32_t, int32_t, const JsonValue*) override { body_(rgba); }

private:
    std::string id_;
    Body body_;
};

// The default body keeps the buffer length and sets every byte to 1, alpha included, so a layer it
// ran on is easy to recognise.
std::shared_ptr<IFilterPlugin> Plugin(
    std::string id, LambdaPlugin::Body body = [](std::vector<uint8_t>& px) {
        for (auto& b : px) b = 1;
    }) {
    return std::make_shared<LambdaPlugin>(std::move(id), std::move(body));
}

// Registrations are static state that outlasts a test, so they are cleared both before and after
// each one.
class PluginRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { PluginRegistry::ResetForTesting(); }
    void TearDown() override { PluginRegistry::ResetForTesting(); }
};

TEST_F(PluginRegistryTest, RegistrationRefusesBadAndShadowingIds) {
    EXPECT_FALSE(PluginRegistry::RegisterFilter(nullptr));
    EXPECT_FALSE(PluginRegistry::RegisterFilter(Plugin("")));
    EXPECT_FALSE(PluginRegistry::RegisterDynamicFilter(Plugin(" \t")));
    // Ids are compared with case: the built-in invert blocks the same spelling, while Invert is
    // free. Once taken, Invert is refused to a dynamic plugin too.
    EXPECT_FALSE(PluginRegistry::RegisterFilter(Plugin("invert")));
    EXPECT_TRUE(PluginRegistry::RegisterFilter(Plugin("Invert")));
    EXPECT_FALSE(PluginRegistry::RegisterDynamicFilter(Plugin("Invert", [](auto&) {})));

    // The capitalised id runs the plugin; the built-in one is untouched.
    auto layer = NoiseLayer(3, 2);
    EXPECT_TRUE(FilterOps::ApplyFilterMasked(*layer, "Invert", {}, nullptr));
    // 3 x 2 pixels of 4 bytes make 24. All ones also shows that the refused second Invert, whose
    // body does nothing, did not replace the first.
    EXPECT_EQ(layer->Pixels, std::vector<uint8_t>(24, 1));
    auto inverted = MakeLayer(1, 1, {10, 20, 30, 40});
    FilterOps::ApplyFilterMasked(*inverted, "invert", {}, nullptr);
    EXPECT_EQ(inverted->Pixels, (std::vector<uint8_t>{245, 235, 225, 40}));
}

TEST_F(PluginRegistryTest, ClearDynamicKeepsCompileTimePlugins) {
    RegisterExamplePlugins();
    EXPECT_TRUE(PluginRegistry::RegisterDynamicFilter(Plugin("loaded")));
    ASSERT_EQ(PluginRegistry::PluginFilterIds().size(), 3u);
    const auto snapshot = PluginRegistry::FilterPlugins();
    // Drops only what came through RegisterDynamicFilter. The two example plugins stay, sepia
    // ahead of duotone, so the list is not sorted by id.
    PluginRegistry::ClearDynamic();
    const auto ids = PluginRegistry::PluginFilterIds();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], (std::pair<std::string, std::string>{"sepia", "Sepia (Plugin)"}));
    EXPECT_EQ(ids[1].first, "duotone");
    EXPECT_EQ(snapshot.size(), 3u) << "earlier lists are snapshots";
    auto layer = NoiseLayer(2, 2);
    EXPECT_FALSE(PluginRegistry::TryApplyFilter(*layer, "loaded", nullptr));
}

TEST_F(PluginRegistryTest, FailuresAreReportedAndTheDispatcherRestoresTheLayer) {
    PluginRegistry::RegisterFilter(Plugin("short", [](std::vector<uint8_t>& px) { px.assign(399, 0); }));
    PluginRegistry::RegisterFilter(Plugin("argument", [](std::vector<uint8_t>& px) {
        // Flipping all bits changes the byte whatever the noise held, so a missing restore cannot
        // go unnoticed.
        px[0] ^= 0xFF;  // half done in place, then fails
        throw ArgumentError("bad thing", "x");
    }));
    // A ZamoException keeps its own message, without the prefix naming the plugin that an
    // ArgumentError is given.
    PluginRegistry::RegisterFilter(Plugin("zamo", [](std::vector<uint8_t>&) { throw ZamoException("own words"); }));

    struct Case {
        const char* Id;
        const char* Message;
    };
    const Case cases[] = {
        {"short", "Plugin filter 'short' returned a buffer of 399 bytes; expected 400."},
        {"argument", "Plugin filter 'argument' failed: bad thing"},
        {"zamo", "own words"},
    };
    for (const Case& c : cases) {
        auto layer = NoiseLayer(10, 10);
        const auto original = layer->Pixels;
        try {
            FilterOps::ApplyFilterMasked(*layer, c.Id, {}, nullptr);
            ADD_FAILURE() << c.Id << " did not fail";
        } catch (const ZamoException& e) {
            EXPECT_STREQ(e.what(), c.Message);
            if (std::string(c.Id) == "argument") {
                // Rethrowing a null exception_ptr is undefined, so the test stops here if no inner
                // exception was kept.
                ASSERT_TRUE(e.InnerException());
                EXPECT_THROW(std::rethrow_exception(e.InnerException()), ArgumentError);
            }
        }
        EXPECT_EQ(layer->Pixels, original) << c.Id;
        EXPECT_FALSE(layer->Dirty) << c.Id;
    }
}

TEST_F(PluginRegistryTest, TryApplyWithoutAPluginTouchesNothing) {
    auto layer = NoiseLayer(4, 4);
    const auto original = layer->Pixels;
    EXPECT_FALSE(PluginRegistry::TryApplyFilter(*layer, "nobody", nullptr));
    EXPECT_EQ(layer->Pixels, original);
    EXPECT_FALSE(layer->Dirty);
}

TEST(ExamplePlugins, SepiaAndDuotoneFollowTheirParameters) {
    struct Case {
        std::shared_ptr<IFilterPlugin> Plugin;
        const char* Json;
        std::vector<uint8_t> In, Out;
    };
    const std::vector<uint8_t> white = {255, 255, 255, 77}, black = {0, 0, 0, 5};
    // Intensity 2 acts like full strength and -1 like none, while the string "0.5" is ignored in
    // favour of the default. A colour component of 300 is held to 255, a missing third one becomes
    // 0, and a colour that is not an array gives the default. Alpha passes through in each row.
    const Case cases[] = {
        {std::make_shared<SepiaPlugin>(), nullptr, white, {255, 255, 238, 77}},
        {std::make_shared<SepiaPlugin>(), R"({"intensity": 2})", white, {255, 255, 238, 77}},
        {std::make_shared<SepiaPlugin>(), R"({"intensity": "0.5"})", white, {255, 255, 238, 77}},
        {std::make_shared<SepiaPlugin>(), R"({"intensity": -1})", {10, 100, 200, 1}, {10, 100, 200, 1}},
        // 0.5 of the way from (100, 50, 20) to (81.03, 73.1, 56.52), truncated.
        {std::make_shared<SepiaPlugin>(), R"({"intensity": 0.5})", {100, 50, 20, 9}, {90, 61, 38, 9}},
        {std::make_shared<DuotonePlugin>(), nullptr, black, {12, 16, 48, 5}},
        {std::make_shared<DuotonePlugin>(), nullptr, white, {255, 214, 170, 77}},
        {std::make_shared<DuotonePlugin>(), R"({"shadow_color": [300, 0, 0]})", black, {255, 0, 0, 5}},
        {std::make_shared<DuotonePlugin>(), R"({"light_color": [10, 20]})", white, {10, 20, 0, 77}},
        {std::make_shared<DuotonePlugin>(), R"({"light_color": "red"})", white, {255, 214, 170, 77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Plugin->Id() + " " + (c.Json ? c.Json : "(none)"));
        const JsonValue params = c.Json ? Params(c.Json) : JsonValue();
        std::vector<uint8_t> px = c.In;
        c.Plugin->Apply(px, 1, 1, c.Json ? &params : nullptr);
        EXPECT_EQ(px, c.Out);
    }
    // Unlike a component that is too large, a negative, fractional or string component is an
    // error.
    for (const char* bad : {"[-1, 0, 0]", "[1.5]", "[\"1\"]"}) {
        EXPECT_THROW(DuotonePlugin::ParseColor(Params(bad)), FormatError) << bad;
    }
}

TEST_F(PluginRegistryTest, ABadDuotoneColourIsAPluginFailure) {
    RegisterExamplePlugins();
    auto layer = NoiseLayer(2, 2);
    const JsonValue params = Params(R"({"shadow_color": [-1, 0, 0]})");
    try {
        FilterOps::ApplyFilterMasked(*layer, "duotone", {}, &params);
        FAIL();
    } catch (const ZamoException& e) {
        // Searching back from position 0 can match only at the start, so this is a prefix test
        // that leaves the rest of the wording open.
        EXPECT_EQ(std::string(e.what()).rfind("Plugin filter 'duotone' failed: ", 0), 0u) << e.what();
    }
}

}  // namespace
}  // namespace zamo
