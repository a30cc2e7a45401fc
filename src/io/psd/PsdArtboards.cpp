/*
 * Converts between an artboard block and an ArtboardFrame by way of a versioned descriptor.
 * Parsing builds the whole descriptor tree first and then looks values up by key, so their order
 * in the block does not matter; building writes the same keys in a fixed order.
 */
#include "io/psd/PsdArtboards.h"

#include <cmath>

#include "io/psd/PsdDescriptor.h"
#include "io/psd/PsdDescriptorWriter.h"
#include "io/psd/PsdEffectFields.h"
#include "io/psd/PsdWriter.h"

namespace zamo::psd::PsdArtboards {
namespace {

using namespace DescriptorAccessors;

constexpr uint32_t DescriptorVersion = 16;

// The 1e9 bound keeps the rounded value within int32_t. Halves round away from zero: 10.5 gives 11
// and -10.5 gives -11.
std::optional<int32_t> WholePixel(const DescriptorStructure& rect, std::string_view key) {
    const std::optional<float> v = DescGetUnitF32(rect, key);
    if (!v || !std::isfinite(*v) || std::abs(*v) > 1e9f) return std::nullopt;
    return static_cast<int32_t>(std::lround(*v));
}

}  // namespace

std::optional<ArtboardFrame> ParseArtboardBlock(std::span<const uint8_t> data) {
    SliceCursor cursor(data);
    DescriptorStructure d;
    try {
        if (cursor.ReadU32() != DescriptorVersion) return std::nullopt;
        // Being lenient, an unreadable item costs only itself and what follows, so a rectangle
        // stored before it still yields a frame.
        d = PsdDescriptorParser::ReadDescriptorBody(cursor, {.Named = true, .Lenient = true});
    } catch (const std::exception&) {
        // A damaged block leaves the group a plain group.
        return std::nullopt;
    }
    const DescriptorStructure* rect = d.Child("artboardRect");
    if (!rect) return std::nullopt;
    const auto top = WholePixel(*rect, "Top "), left = WholePixel(*rect, "Left"), bottom = WholePixel(*rect, "Btom"),
               right = WholePixel(*rect, "Rght");
    if (!top || !left || !bottom || !right || *right <= *left || *bottom <= *top) return std::nullopt;
    ArtboardFrame frame{*left, *top, *right, *bottom};
    // A missing or out-of-range type leaves the frame's default background in place.
    if (const int32_t* type = d.Get<int32_t>("artboardBackgroundType");
        type && *type >= static_cast<int32_t>(ArtboardBackground::White) &&
        *type <= static_cast<int32_t>(ArtboardBackground::Color))
        frame.Background = static_cast<ArtboardBackground>(*type);
    if (const std::optional<EffectColor> color = ParseColorFromKey(d, "Clr "))
        frame.Color = {(*color)[0], (*color)[1], (*color)[2]};
    return frame;
}

std::vector<uint8_t> BuildArtboardBlock(const ArtboardFrame& frame) {
    PsdWriter w;
    DescriptorWriter d(w);
    w.WriteU32(DescriptorVersion);
    const bool colored = frame.Background == ArtboardBackground::Color;
    // The count must equal the items written below: rectangle and type, plus the colour when there
    // is one. The nested counts of 4 and 3 follow the same rule.
    d.ObjectBody("artboard", colored ? 3 : 2);
    d.ObjectItem("artboardRect", "classFloatRect", 4);
    d.Doub("Top ", frame.Top);
    d.Doub("Left", frame.Left);
    d.Doub("Btom", frame.Bottom);
    d.Doub("Rght", frame.Right);
    d.Long("artboardBackgroundType", static_cast<int32_t>(frame.Background));
    if (colored) {
        d.ObjectItem("Clr ", "RGBC", 3);
        d.Doub("Rd  ", frame.Color[0]);
        d.Doub("Grn ", frame.Color[1]);
        d.Doub("Bl  ", frame.Color[2]);
    }
    return w.Take();
}

}  // namespace zamo::psd::PsdArtboards
