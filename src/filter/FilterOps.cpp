#include "filter/FilterOps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "core/Errors.h"
#include "document/Layer.h"
#include "filter/AutoAdjustOps.h"
#include "filter/ColorTransferOps.h"
#include "filter/FilterRows.h"
#include "filter/FilterSupport.h"
#include "filter/Lut3D.h"
#include "filter/PluginRegistry.h"
#include "filter/QuantizeOps.h"
#include "filter/RegionFilters.h"

namespace zamo::FilterOps {

std::vector<CatalogueEntry> BuiltInFilterIds() {
    std::vector<CatalogueEntry> entries;
    entries.reserve(FilterRows::All().size());
    for (const FilterRow& row : FilterRows::All()) entries.push_back({std::string(row.Id), std::string(row.Name)});
    return entries;
}

std::vector<CatalogueEntry> FilterIds() {
    std::vector<CatalogueEntry> entries = BuiltInFilterIds();
    for (auto& [id, label] : PluginRegistry::PluginFilterIds()) entries.push_back({id, label});
    return entries;
}

bool IsBuiltInFilterId(std::string_view id) { return FilterRows::Find(id) != nullptr; }

int32_t ReadBoxBlurRadius(bool isObject, const JsonValue* parameters) {
    const JsonValue* v = isObject && parameters ? parameters->FindLast("radius") : nullptr;
    if (!v) return 3;
    if (!v->IsNumber()) return 0;
    const double d = std::strtod(v->NumberText().c_str(), nullptr);
    if (!std::isfinite(d) || d < 0) return 0;
    if (d > 1'000'000.0) return 1'000'000;
    return static_cast<int32_t>(std::round(d));
}

bool ApplyFilterRegistered(Layer& layer, const std::string& id, const JsonValue* parameters) {
    const FilterRow* row = FilterRows::Find(id);
    // The two lookups have no plain form: they run only through the masked
    // path, and here an id of theirs is left to the plugins.
    if (!row || !row->Run) return PluginRegistry::TryApplyFilter(layer, id, parameters);
    row->Run(layer, ParseFilterArgs(*row, parameters));
    return true;
}

PixelRect FilterReadRect(const std::string& id, const JsonValue* parameters, PixelRect bounds, int32_t width,
                         int32_t height) {
    const PixelRect whole{0, 0, std::max(width, 0), std::max(height, 0)};
    const FilterRow* row = FilterRows::Find(id);
    if (!row || !row->Region || !row->Reach) return whole;
    int64_t reach = 0;
    try {
        reach = std::max<int64_t>(row->Reach(ParseFilterArgs(*row, parameters)), 0);
    } catch (const std::exception&) {
        // The filter itself reports the bad parameters when it runs.
        return whole;
    }
    return PixelRect::Clamped(int64_t{bounds.X0} - reach, int64_t{bounds.Y0} - reach, int64_t{bounds.X1} + reach,
                              int64_t{bounds.Y1} + reach, width, height);
}

namespace {

// A mask from another coordinate space would select the wrong pixels.
void CheckMaskSize(const Layer& layer, std::span<const uint8_t> mask) {
    const size_t pixelCount = static_cast<size_t>(layer.Width) * layer.Height;
    if (!mask.empty() && mask.size() != pixelCount)
        throw ArgumentError("malformed filter mask: expected " + std::to_string(pixelCount) + " bytes, got " +
                                std::to_string(mask.size()),
                            "mask");
}

// Asks for the pixels a filter with a region form reads within `bounds` (the
// bounds grown by its reach) before its set-up runs (a table built, the
// selection's rows looked up), so that their fetch overlaps it. Parameters
// whose reach cannot be read ask for nothing: the filter reports them.
void PrefetchReads(const Layer& layer, const FilterRow& row, const FilterArgs& args, PixelRect bounds) {
    const auto view =
        ConstRgbaView::Tight(layer.Pixels, static_cast<int32_t>(layer.Width), static_cast<int32_t>(layer.Height));
    if (!view || !row.Reach || bounds.IsEmpty()) return;
    int64_t reach = 0;
    try {
        reach = std::clamp<int64_t>(row.Reach(args), 0, INT32_MAX);
    } catch (const std::exception&) {
        return;
    }
    RegionFilters::PrefetchArea(*view, PixelRect::Clamped(bounds.X0 - reach, bounds.Y0 - reach, bounds.X1 + reach,
                                                          bounds.Y1 + reach, view->Width, view->Height));
}

}  // namespace

bool ApplyFilterMasked(Layer& layer, const std::string& id, std::span<const uint8_t> mask, const JsonValue* parameters,
                       std::optional<PixelRect> selected, const RegionFilters::MaskRuns* runs) {
    CheckMaskSize(layer, mask);
    const FilterRow* row = FilterRows::Find(id);
    const bool regionPath = row && row->Region && (!mask.empty() || runs);
    // The operations that read a mask of their own get the runs as one.
    std::vector<uint8_t> painted;
    if (runs && mask.empty() && !regionPath) {
        painted = runs->Paint(static_cast<int32_t>(layer.Width), static_cast<int32_t>(layer.Height));
        mask = painted;
    }
    if (id == "auto_tone") return AutoAdjustOps::ApplyAutoTone(layer, mask, parameters);
    if (id == "auto_contrast") return AutoAdjustOps::ApplyAutoContrast(layer, mask, parameters);
    if (id == "auto_color") return AutoAdjustOps::ApplyAutoColor(layer, mask, parameters);
    if (id == "color_lookup") return ColorLookupOps::ApplyColorLookup(layer, mask, parameters);
    if (id == "match_color") return ColorTransferOps::ApplyMatchColor(layer, mask, parameters);
    if (id == "reduce_colors") return QuantizeOps::ApplyReduceColors(layer, mask, parameters);
    if (regionPath) {
        const FilterArgs args = ParseFilterArgs(*row, parameters);
        if (const std::optional<PixelRect> bounds =
                runs ? runs->Bounds.Intersect(selected.value_or(runs->Bounds)) : selected)
            PrefetchReads(layer, *row, args, *bounds);
        if (row->ColourTable)
            if (const auto table = row->ColourTable(args))
                return RegionFilters::MapColoursMasked(layer, mask, *table, selected, runs);
        return RegionFilters::FilterMasked(
            layer, mask,
            [row, &args](ConstRgbaView source, PixelRect region, RgbaView destination) {
                row->Region(source, region, destination, args);
            },
            selected, runs);
    }

    const std::vector<uint8_t> snapshot = layer.Pixels;
    const bool wasDirty = layer.Dirty;
    try {
        if (!ApplyFilterRegistered(layer, id, parameters)) throw ArgumentError("Unknown filter: " + id);
    } catch (...) {
        // A filter that fails part way (a plugin working in place) must not
        // leave a half-filtered layer behind.
        layer.Pixels = snapshot;
        layer.Dirty = wasDirty;
        throw;
    }
    if (!mask.empty() && layer.Pixels.size() == snapshot.size()) {
        uint8_t* out = layer.Pixels.data();
        const uint8_t* in = snapshot.data();
        for (size_t i = 0; i < mask.size(); ++i)
            if (mask[i] == 0) std::memcpy(out + 4 * i, in + 4 * i, 4);
    }
    const bool changed = layer.Pixels != snapshot;
    if (changed) layer.Dirty = true;
    return changed;
}

namespace {

// Runs a filter that works on a selection's bounds alone, with the reads of
// those bounds asked for first: mapped(table) for one that maps colours
// through a table, filtered(filter) for any other; none for a filter
// without a region form, or without a mask or runs.
template <typename Mapped, typename Filtered>
std::optional<bool> OnRegion(const Layer& layer, const std::string& id, std::span<const uint8_t> mask,
                             const JsonValue* parameters, PixelRect selected, const RegionFilters::MaskRuns* runs,
                             Mapped&& mapped, Filtered&& filtered) {
    const FilterRow* row = FilterRows::Find(id);
    if (!row || !row->Region || !row->Reach || (mask.empty() && !runs)) return std::nullopt;
    CheckMaskSize(layer, mask);
    const FilterArgs args = ParseFilterArgs(*row, parameters);
    PrefetchReads(layer, *row, args, selected);
    if (row->ColourTable)
        if (const auto table = row->ColourTable(args)) return mapped(*table);
    return filtered([row, &args](ConstRgbaView source, PixelRect region, RgbaView destination) {
        row->Region(source, region, destination, args);
    });
}

}  // namespace

std::optional<bool> ApplyFilterMaskedInto(const Layer& layer, const std::string& id, std::span<const uint8_t> mask,
                                          const JsonValue* parameters, PixelRect selected, RgbaView out,
                                          const RegionFilters::MaskRuns* runs) {
    return OnRegion(
        layer, id, mask, parameters, selected, runs,
        [&](const std::array<uint8_t, 256>& table) {
            return RegionFilters::MapColoursMaskedInto(layer, mask, table, selected, out, runs);
        },
        [&](const RegionFilters::Filter& filter) {
            return RegionFilters::FilterMaskedInto(layer, mask, filter, selected, out, runs);
        });
}

std::optional<bool> ApplyFilterMaskedKeeping(Layer& layer, const std::string& id, std::span<const uint8_t> mask,
                                             const JsonValue* parameters, PixelRect selected, std::span<uint8_t> kept,
                                             const RegionFilters::MaskRuns* runs) {
    return OnRegion(
        layer, id, mask, parameters, selected, runs,
        [&](const std::array<uint8_t, 256>& table) {
            return RegionFilters::MapColoursMaskedKeeping(layer, mask, table, selected, kept, runs);
        },
        [&](const RegionFilters::Filter& filter) {
            const auto out = RgbaView::Tight(kept, selected.Width(), selected.Height());
            return out && RegionFilters::FilterMaskedExchanging(layer, mask, filter, selected, *out, runs);
        });
}

namespace {

// A flip of the same colour bits of every pixel the runs choose (what a table
// of flipped bits maps them to); its own inverse there, as alpha and the
// other pixels stay as they are. Over a rectangle (its runs filled) it
// holds no runs and flips every pixel of the rectangle it is applied to, the
// selection's bounds: one edit serves every rectangle, and the selection's
// runs stay its own, their storage serving the next selection's.
class SelectedColourFlip final : public ISelfInverseEdit {
public:
    SelectedColourFlip(uint8_t bits, const std::shared_ptr<const RegionFilters::MaskRuns>& runs) : bits_(bits) {
        if (!runs->Filled) runs_ = runs;
    }

    bool Apply(Layer& layer, const PixelRect& rect) const override {
        const auto w = static_cast<int32_t>(layer.Width), h = static_cast<int32_t>(layer.Height);
        if (!ConstRgbaView::Tight(layer.Pixels, w, h)) return false;
        RegionFilters::MaskRuns box;
        const bool changed = FilterSupport::FlipColourRuns(layer.Pixels.data(), 4 * static_cast<size_t>(w),
                                                           {0, 0, w, h}, rect, Runs(box, rect), bits_);
        if (changed) layer.Dirty = true;
        return changed;
    }

    std::vector<uint8_t> Applied(const Layer& layer, const PixelRect& rect) const override {
        const auto w = static_cast<int32_t>(layer.Width), h = static_cast<int32_t>(layer.Height);
        const size_t rowBytes = 4 * static_cast<size_t>(rect.Width());
        std::vector<uint8_t> rows(rowBytes * static_cast<size_t>(rect.Height()));
        // Every pixel of a rectangle within the layer is written, flipped or as it is.
        if (!ConstRgbaView::Tight(layer.Pixels, w, h) || rect.IsEmpty() || rect.ClampTo(w, h) != rect) return rows;
        for (int32_t y = rect.Y0; y < rect.Y1; ++y)
            std::memcpy(rows.data() + static_cast<size_t>(y - rect.Y0) * rowBytes,
                        layer.Pixels.data() + (static_cast<size_t>(y) * layer.Width + static_cast<size_t>(rect.X0)) * 4,
                        rowBytes);
        RegionFilters::MaskRuns box;
        FilterSupport::FlipColourRuns(rows.data(), rowBytes, rect, rect, Runs(box, rect), bits_);
        return rows;
    }

    int64_t Bytes() const override {
        if (!runs_) return sizeof *this;
        return static_cast<int64_t>(sizeof *this + runs_->Runs.size() * sizeof(RegionFilters::MaskRuns::Run) +
                                    runs_->RowStarts.size() * sizeof(uint32_t));
    }

    // Whether the edit flips these bits of the pixels the runs choose: a
    // rectangle's, or the same runs (which it holds, so that no others take
    // their place).
    bool Flips(uint8_t bits, const RegionFilters::MaskRuns& runs) const {
        return bits == bits_ && (runs.Filled ? !runs_ : runs_.get() == &runs);
    }
    uint8_t Bits() const { return bits_; }

private:
    // The runs flipped in rect: those held, or all of rect, made in `box`
    // (which takes no storage for them).
    const RegionFilters::MaskRuns& Runs(RegionFilters::MaskRuns& box, const PixelRect& rect) const {
        if (runs_) return *runs_;
        box.MakeRectangle(rect);
        return box;
    }

    uint8_t bits_;
    std::shared_ptr<const RegionFilters::MaskRuns> runs_;
};

}  // namespace

bool RenewSelfInverseEdit(const std::string& id, const JsonValue* parameters,
                          const std::shared_ptr<const RegionFilters::MaskRuns>& runs,
                          std::shared_ptr<const ISelfInverseEdit>& edit) {
    const FilterRow* row = FilterRows::Find(id);
    if (!runs || !row || !row->Region || !row->ColourTable) return false;
    const FilterArgs args = ParseFilterArgs(*row, parameters);
    const std::optional<std::array<uint8_t, 256>> table = row->ColourTable(args);
    const std::optional<uint8_t> bits = table ? FilterSupport::FlippedBits(*table) : std::nullopt;
    if (!bits) return false;
    // The class is final: its type alone tells whether the edit is one.
    const ISelfInverseEdit* previous = edit.get();
    if (!previous || typeid(*previous) != typeid(SelectedColourFlip) ||
        !static_cast<const SelectedColourFlip&>(*previous).Flips(*bits, *runs))
        edit = std::make_shared<const SelectedColourFlip>(*bits, runs);
    return true;
}

bool RenewSelfInverseEditOver(const std::shared_ptr<const RegionFilters::MaskRuns>& runs,
                              std::shared_ptr<const ISelfInverseEdit>& edit) {
    const ISelfInverseEdit* previous = edit.get();
    if (!runs || !previous || typeid(*previous) != typeid(SelectedColourFlip)) return false;
    const auto& flip = static_cast<const SelectedColourFlip&>(*previous);
    if (!flip.Flips(flip.Bits(), *runs)) edit = std::make_shared<const SelectedColourFlip>(flip.Bits(), runs);
    return true;
}

bool ApplyFilterAround(Layer& layer, const std::string& id, const JsonValue* parameters, PixelRect kept) {
    const auto w = static_cast<int32_t>(layer.Width), h = static_cast<int32_t>(layer.Height);
    const PixelRect k = PixelRect::Clamped(kept.X0, kept.Y0, kept.X1, kept.Y1, w, h);
    const PixelRect around[] = {{0, 0, w, k.Y0}, {0, k.Y1, w, h}, {0, k.Y0, k.X0, k.Y1}, {k.X1, k.Y0, w, k.Y1}};
    if (const FilterRow* row = FilterRows::Find(id); row && row->Region && !k.IsEmpty()) {
        const FilterArgs args = ParseFilterArgs(*row, parameters);
        return RegionFilters::FilterRegions(layer, around,
                                            [row, &args](ConstRgbaView source, PixelRect region, RgbaView destination) {
                                                row->Region(source, region, destination, args);
                                            });
    }
    // Without a region form the whole layer is filtered, and the kept part put back.
    const std::vector<uint8_t> before = layer.Pixels;
    if (!ApplyFilterMasked(layer, id, {}, parameters)) return false;
    const size_t rowBytes = static_cast<size_t>(k.Width()) * 4;
    for (int32_t y = k.Y0; y < k.Y1 && rowBytes > 0; ++y) {
        const size_t at = (static_cast<size_t>(y) * layer.Width + k.X0) * 4;
        std::memcpy(layer.Pixels.data() + at, before.data() + at, rowBytes);
    }
    return layer.Pixels != before;
}

}  // namespace zamo::FilterOps
