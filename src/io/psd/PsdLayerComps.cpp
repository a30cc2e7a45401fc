/*
 * Reads the layer comps of a PSD and turns them into the document's captures. ReadFromDocument
 * finds resource 1065, gathers the "cmls" entries from the layers' "shmd" blocks and passes both
 * to Parse. Parse first builds the comps from the resource, then lays the per-layer entries over
 * them, matching by comp id. ToLayerCompCaptures keeps only the visibility and position a comp
 * says it captured, while LossSummary counts the comps whose appearance is dropped. Malformed
 * input throws instead of yielding a partial list.
 */
#include "io/psd/PsdLayerComps.h"

#include <cmath>
#include <limits>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "core/Unicode.h"
#include "io/psd/PsdDescriptor.h"

namespace zamo::psd {

namespace {

// Strips NUL characters from both ends and keeps those inside; text made only of NULs becomes
// empty. Spaces are not touched.
std::string Trim(std::string text) {
    const size_t first = text.find_first_not_of('\0');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of('\0') - first + 1);
}

// Reads a big-endian 32-bit version and then the descriptor from byte 4. The argument what only
// names the payload in error messages.
DescriptorStructure ReadVersionedDescriptor(std::span<const uint8_t> data, const std::string& what) {
    if (data.size() < 4) throw ZamoException("PSD " + what + " payload is shorter than its version field.");
    const uint32_t version = LoadU32BE(data.data());
    if (version != 16)
        throw ZamoException("PSD " + what + " version " + std::to_string(version) + " is not the measured version 16.");
    // Running out of bytes inside the descriptor surfaces as a range error; it is rethrown as a
    // ZamoException that says which payload was short.
    try {
        SliceCursor cursor(data, 4);
        return PsdDescriptorParser::ReadDescriptorStructure(cursor);
    } catch (const ArgumentOutOfRangeError&) {
        throw ZamoException("PSD " + what + " descriptor is truncated.");
    }
}

// Accepts the three numeric field types. A large integer outside 32 bits throws, whereas a double
// outside the range is clamped to the nearest limit.
int32_t ReadIntValue(const DescriptorField& field) {
    if (const auto* i = field.As<int32_t>()) return *i;
    if (const auto* l = field.As<FieldLargeInteger>()) {
        if (l->Value < INT32_MIN || l->Value > INT32_MAX)
            throw OverflowError("PSD layer comp number " + std::to_string(l->Value) + " does not fit 32 bits.");
        return static_cast<int32_t>(l->Value);
    }
    if (const auto* d = field.As<double>()) {
        // NaN fails both comparisons below and would reach the cast, whose result is undefined.
        if (std::isnan(*d)) return 0;
        const double r = std::round(*d);  // half away from zero
        // The limits are tested before the cast for the same reason. 2.5 gives 3, -2.5 gives -3
        // and 1e12 gives INT32_MAX.
        return r >= INT32_MAX ? INT32_MAX : r <= INT32_MIN ? INT32_MIN : static_cast<int32_t>(r);
    }
    throw ZamoException("PSD layer comp field is not numeric.");
}

// When the field is optional, both a missing field and one of another type read as empty text.
std::string ReadString(const DescriptorStructure& d, std::string_view key, bool required) {
    const DescriptorField* field = d.Find(key);
    if (!field) {
        if (required) throw ZamoException("PSD layer comp descriptor has no '" + std::string(key) + "' field.");
        return {};
    }
    const auto* text = field->As<std::string>();
    if (!text) {
        if (required) throw ZamoException("PSD layer comp field '" + std::string(key) + "' is not text.");
        return {};
    }
    return Trim(*text);
}

// Here required only decides what a missing field does: it throws or reads as 0. A field that is
// present but not numeric throws either way.
int32_t ReadInt(const DescriptorStructure& d, std::string_view key, bool required) {
    const DescriptorField* field = d.Find(key);
    if (!field) {
        if (required) throw ZamoException("PSD layer comp descriptor has no '" + std::string(key) + "' field.");
        return 0;
    }
    return ReadIntValue(*field);
}

bool ReadBoolean(const DescriptorStructure& d, std::string_view key) {
    const DescriptorField* field = d.Find(key);
    // A missing flag means true, so a layer or setting without one counts as visible.
    if (!field) return true;
    const auto* b = field->As<bool>();
    if (!b) throw ZamoException("PSD layer comp field '" + std::string(key) + "' is not a boolean.");
    return *b;
}

// Returns the horizontal offset first, then the vertical. A missing descriptor or a missing axis
// counts as 0.
std::pair<int32_t, int32_t> ReadOffset(const DescriptorStructure& d) {
    const DescriptorField* field = d.Find("Ofst");
    if (!field) return {0, 0};
    const auto* nested = field->As<FieldDescriptor>();
    if (!nested) throw ZamoException("PSD layer comp 'Ofst' field is not a descriptor.");
    return {ReadInt(*nested->Value, "Hrzn", false), ReadInt(*nested->Value, "Vrtc", false)};
}

// The strict walk: a malformed section is an error here, not the end.
std::optional<std::span<const uint8_t>> FindResourcePayload(std::span<const uint8_t> r, uint16_t id) {
    uint64_t at = 0;
    // Twelve bytes is the smallest block: signature 4, id 2, empty padded name 2, size 4. A
    // shorter tail ends the walk without an error.
    while (r.size() - at >= 12) {
        if (!MatchesAt(r, at, "8BIM"))
            throw ZamoException("PSD image resources signature is invalid at byte " + std::to_string(at) + ".");
        const uint16_t blockId = LoadU16BE(r.data() + at + 4);
        // The name is a length byte plus its text, padded to an even total: length 0 takes 2
        // bytes, 3 takes 4 and 4 takes 6.
        const uint64_t sizeAt = at + 6 + (uint64_t{r[at + 6]} + 2) / 2 * 2;
        if (sizeAt + 4 > r.size()) throw ZamoException("PSD image resource name runs past the section.");
        const uint32_t size = LoadU32BE(r.data() + sizeAt);
        // Payloads are padded to an even length too. The sum is 64-bit, so a size of 0xFFFFFFFF
        // does not wrap to 0.
        const uint64_t padded = uint64_t{size} + (size & 1);
        // The check above ensures sizeAt + 4 is within the section, so this subtraction cannot
        // wrap. It also keeps the next position at or before the end, as the loop condition needs.
        if (padded > r.size() - sizeAt - 4)
            throw ZamoException("PSD image resource " + std::to_string(blockId) + " declares " + std::to_string(size) +
                                " bytes but the section ends early.");
        // The first block with the id wins, and its pad byte is left out. Blocks after it are not
        // checked.
        if (blockId == id) return r.subspan(static_cast<size_t>(sizeAt + 4), size);
        at = sizeAt + 4 + padded;
    }
    return std::nullopt;
}

}  // namespace

// Walks the entries of one "shmd" block and copies out the payloads keyed "cmls". Entries with
// other keys are checked and stepped over, since the next position depends on their length.
std::vector<std::vector<uint8_t>> PsdLayerCompList::ExtractCmls(std::span<const uint8_t> d) {
    if (d.size() < 4) throw ZamoException("PSD shmd block is shorter than its entry count.");
    const uint32_t count = LoadU32BE(d.data());
    std::vector<std::vector<uint8_t>> entries;
    size_t at = 4;
    // Nothing is reserved from the declared count, so an inflated one just fails at the first
    // entry the block has no room for.
    for (uint32_t index = 0; index < count; ++index) {
        // Each step below checks the remaining bytes before moving on, so at never passes the end
        // and the difference cannot wrap.
        if (d.size() - at < 16)
            throw ZamoException("PSD shmd entry " + std::to_string(index) + " is truncated at byte " +
                                std::to_string(at) + ".");
        const std::string key(reinterpret_cast<const char*>(d.data() + at + 4), 4);
        const uint32_t length = LoadU32BE(d.data() + at + 12);
        at += 16;
        if (length > d.size() - at)
            throw ZamoException("PSD shmd entry " + std::to_string(index) + " ('" + key + "') declares " +
                                std::to_string(length) + " bytes but only " + std::to_string(d.size() - at) +
                                " remain.");
        if (key == "cmls")
            entries.emplace_back(d.begin() + static_cast<ptrdiff_t>(at),
                                 d.begin() + static_cast<ptrdiff_t>(at + length));
        at += length;
        // Payloads are padded to a multiple of four: length 5 needs 3 bytes. The outer modulo
        // turns the 4 that length 8 would give into 0.
        const size_t padding = (4 - length % 4) % 4;
        if (padding > d.size() - at)
            throw ZamoException("PSD shmd entry " + std::to_string(index) + " ('" + key +
                                "') padding runs past the block.");
        at += padding;
    }
    return entries;
}

PsdLayerCompList PsdLayerCompList::Parse(std::span<const uint8_t> data,
                                         const std::vector<std::vector<uint8_t>>& cmlsEntries) {
    PsdLayerCompList result;
    // Without the resource there are no comps to attach settings to, so the "cmls" entries are
    // ignored.
    if (data.empty()) return result;
    const DescriptorStructure d = ReadVersionedDescriptor(data, "layer comps");
    if (std::string(d.ClassId.begin(), d.ClassId.end()) != "CompList")
        throw ZamoException("PSD layer comps block has class '" + std::string(d.ClassId.begin(), d.ClassId.end()) +
                            "'; expected 'CompList'.");
    const auto* list = d.Get<FieldList>("list");
    if (!list) throw ZamoException("PSD layer comps block has no 'list' field.");
    if (list->Items.size() > MaxComps)
        throw ZamoException("PSD layer comps block declares " + std::to_string(list->Items.size()) +
                            " comps; at most 64 are accepted.");
    for (const DescriptorField& item : list->Items) {
        const auto* entry = item.As<FieldDescriptor>();
        if (!entry) throw ZamoException("PSD layer comps list item is not a descriptor.");
        const DescriptorStructure& e = *entry->Value;
        PsdLayerComp comp;
        // The key is four characters long, so its two trailing spaces are part of it.
        comp.Name = ReadString(e, "Nm  ", true);
        // The limit counts UTF-16 units, not bytes or characters: a character outside the basic
        // plane, such as an emoji, uses two.
        const size_t units = Utf16Length(comp.Name);
        if (units >= 256)
            throw ZamoException("PSD layer comp name is " + std::to_string(units) +
                                " UTF-16 units; at most 255 are accepted.");
        comp.Id = ReadInt(e, "compID", true);
        const int32_t flags = ReadInt(e, "capturedInfo", true);
        // The flags are independent bits: 5 means visibility and appearance without position.
        comp.CapturesVisibility = flags & 1;
        comp.CapturesPosition = flags & 2;
        comp.CapturesAppearance = flags & 4;
        comp.Comment = ReadString(e, "comment", false);
        if (const auto* layers = e.Get<FieldList>("layers")) {
            for (const DescriptorField& l : layers->Items) {
                const auto* layer = l.As<FieldDescriptor>();
                if (!layer) throw ZamoException("PSD layer comp embedded layer is not a descriptor.");
                CompLayerSetting setting;
                const int32_t id = ReadInt(*layer->Value, "layerID", true);
                setting.Visible = ReadBoolean(*layer->Value, "visible");
                std::tie(setting.HorizontalOffset, setting.VerticalOffset) = ReadOffset(*layer->Value);
                // If a layer id appears twice in one comp, the later setting replaces the earlier.
                comp.LayerSettings[id] = setting;
            }
        }
        // Ids must be unique because the "cmls" pass below finds comps by id. The scan is
        // quadratic but bounded by MaxComps.
        for (const PsdLayerComp& earlier : result.Comps)
            if (earlier.Id == comp.Id)
                throw ZamoException("PSD layer comps block repeats comp id " + std::to_string(comp.Id) + ".");
        result.Comps.push_back(std::move(comp));
    }
    // Runs once all comps exist, so a layer's own entry overrides the setting embedded in the
    // resource for the same comp and layer.
    for (const auto& entry : cmlsEntries) {
        const DescriptorStructure c = ReadVersionedDescriptor(entry, "layer comp settings");
        const int32_t layerId = ReadInt(c, "LyrI", true);
        const auto* settings = c.Get<FieldList>("layerSettings");
        if (!settings) continue;
        for (const DescriptorField& s : settings->Items) {
            const auto* setting = s.As<FieldDescriptor>();
            if (!setting) throw ZamoException("PSD layer comp setting is not a descriptor.");
            const auto* comps = setting->Value->Get<FieldList>("compList");
            if (!comps) continue;
            CompLayerSetting value;
            value.Visible = ReadBoolean(*setting->Value, "enab");
            std::tie(value.HorizontalOffset, value.VerticalOffset) = ReadOffset(*setting->Value);
            // One setting can serve several comps: with ids 3 and 7 on layer 12, it is stored
            // under key 12 in both. An id that matches no comp is ignored.
            for (const DescriptorField& id : comps->Items) {
                const int32_t compId = ReadIntValue(id);
                for (PsdLayerComp& comp : result.Comps)
                    if (comp.Id == compId) comp.LayerSettings[layerId] = value;
            }
        }
    }
    return result;
}

PsdLayerCompList PsdLayerCompList::ReadFromDocument(std::span<const uint8_t> resources, const LayerList& layers) {
    const auto data = FindResourcePayload(resources, 1065);
    // Leaves before any layer is looked at, so a malformed "shmd" block raises no error in a
    // document without comps.
    if (!data || data->empty()) return {};
    std::vector<std::vector<uint8_t>> cmls;
    for (const auto& layer : layers) {
        if (!layer->PsdRoundTrip) continue;
        for (const PsdRawTaggedBlock& block : layer->PsdRoundTrip->UnknownBlocks) {
            if (block.Key != "shmd") continue;
            auto entries = ExtractCmls(block.Data);
            cmls.insert(cmls.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
        }
    }
    return Parse(*data, cmls);
}

std::vector<LayerCompCapture> PsdLayerCompList::ToLayerCompCaptures() const {
    std::vector<LayerCompCapture> captures;
    for (const PsdLayerComp& comp : Comps) {
        LayerCompCapture capture;
        capture.Name = comp.Name;
        capture.Comment = comp.Comment;
        for (const auto& [id, setting] : comp.LayerSettings) {
            // A negative id would widen to a huge key, -1 becoming 18446744073709551615. This
            // throws even when the comp captures neither visibility nor position.
            if (id < 0)
                throw ZamoException("PSD layer comp '" + comp.Name + "' has a negative layer id " + std::to_string(id) +
                                    "; PSD layer ids must widen to a non-negative ulong.");
            const auto key = static_cast<uint64_t>(id);
            if (comp.CapturesVisibility) capture.Visibility[key] = setting.Visible;
            if (comp.CapturesPosition)
                capture.Positions[key] = {static_cast<float>(setting.HorizontalOffset),
                                          static_cast<float>(setting.VerticalOffset)};
        }
        // A comp that captured neither state is still added, with its name and comment alone.
        captures.push_back(std::move(capture));
    }
    return captures;
}

std::string PsdLayerCompList::LossSummary() const {
    size_t n = 0;
    // Each bool adds 0 or 1, so n is the number of comps with captured appearance.
    for (const PsdLayerComp& comp : Comps) n += comp.CapturesAppearance;
    return n ? "Appearance captured on " + std::to_string(n) + " comp(s) was not imported." : std::string();
}

}  // namespace zamo::psd
