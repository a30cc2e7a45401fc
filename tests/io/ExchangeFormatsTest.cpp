/*
 * Checks the process-wide registry through which callers get the PSD, KRA and SVG codecs. Each
 * test removes or replaces a codec through a setter, looks at what the getter then returns or
 * throws, and puts a working codec back, because later tests in the same process share the
 * registry.
 */
#include "io/ExchangeFormats.h"

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "io/IoTestSupport.h"
#include "io/kra/KraExchange.h"

namespace zamo {
namespace {

struct NoKra final : IKraExchange {
    KraImportResult ImportKraDocument(const std::filesystem::path&) const override { return {}; }
    KraImportResult ImportKraDocumentFromBytes(std::span<const uint8_t>) const override { return {}; }
    void SaveKraToStream(const LayerList&, int32_t, int32_t, std::span<const uint8_t>, std::string_view, OutputSink&,
                         std::optional<std::span<const uint8_t>>, float) const override {}
};

TEST(ExchangeFormatsTest, AFormatWithoutCodecIsNotAvailable) {
    // PSD and KRA come built in; removing one leaves its format unavailable.
    const std::shared_ptr<const IPsdExchange> builtIn = ExchangeFormats::Psd();
    // Checked before anything is removed, so a failure here leaves the registry as it was.
    ASSERT_NE(builtIn, nullptr);
    ExchangeFormats::SetPsd(nullptr);
    EXPECT_THROW(ExchangeFormats::Psd(), NotSupportedError);
    EXPECT_EQ(test::MessageOf([] { ExchangeFormats::Psd(); }), "PSD and PSB files are not available in this build.");
    ExchangeFormats::SetPsd(builtIn);
    const std::shared_ptr<const IKraExchange> builtInKra = ExchangeFormats::Kra();
    ASSERT_NE(builtInKra, nullptr);
    ExchangeFormats::SetKra(nullptr);
    EXPECT_EQ(test::MessageOf([] { ExchangeFormats::Kra(); }), "KRA files are not available in this build.");
    ExchangeFormats::SetKra(builtInKra);
    EXPECT_EQ(test::MessageOf([] { ExchangeFormats::Svg(); }), "SVG files are not available in this build.");
}

TEST(ExchangeFormatsTest, AnInstalledCodecOutlivesItsRemoval) {
    auto kra = std::make_shared<const NoKra>();
    ExchangeFormats::SetKra(kra);
    const std::shared_ptr<const IKraExchange> held = ExchangeFormats::Kra();
    EXPECT_EQ(held.get(), kra.get());
    ExchangeFormats::SetKra(nullptr);
    // With the registry cleared and the local pointer reset, held is the last owner, so the call
    // below works only because the getter shares ownership.
    kra.reset();
    EXPECT_EQ(held->ImportKraDocumentFromBytes({}).Layers.size(), 0u);
    EXPECT_THROW(ExchangeFormats::Kra(), NotSupportedError);
    // A new KraExchange takes the place of the codec this test displaced at its start.
    ExchangeFormats::SetKra(std::make_shared<kra::KraExchange>());
}

}  // namespace
}  // namespace zamo
