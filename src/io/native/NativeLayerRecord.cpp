/*
 * Writes one layer of a document as a JSON record and reads such a record back. Bulk data such as
 * pixels and masks is not in the record: the writer stores only the offset and length of each blob
 * handed to it, and the reader returns those places beside the layer for its caller to resolve. A
 * malformed value generally fails the whole record, but unreadable effects, styles and text become
 * import notes on the layer, and unreadable shapes leave an empty list. The reader depends on its
 * order in several spots: the offset comes before the placement, the shapes before their
 * identities, and the stored notes last.
 */
#include "io/native/NativeLayerRecord.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "document/BlendModes.h"
#include "document/PlacedGraphicGeometry.h"
#include "io/FileReadNotes.h"
#include "io/native/AdjustmentJson.h"
#include "io/native/LayerEffectJson.h"
#include "io/native/LayerStyleJson.h"
#include "io/native/NativeExtensionJson.h"
#include "io/native/PsdShapeJson.h"
#include "io/native/TextDataJson.h"
#include "io/native/VectorShapeJson.h"

namespace zamo::NativeJson {

namespace {

// The index of a name is the numeric value of the enum member, since both directions cast between
// the two. The order must therefore match LayerType, and inserting a name in the middle would
// change what existing files mean.
constexpr std::array<std::string_view, 5> LayerTypeNames = {"Raster", "Vector", "Text", "Mask", "Group"};
// Indexed by the value of LayerColorLabel in the same way. The reader compares these names with
// case, so "red" is not a label while "Red" is.
constexpr std::array<std::string_view, 8> ColorLabelNames = {"None",  "Red",  "Orange", "Yellow",
                                                             "Green", "Blue", "Violet", "Gray"};

// Gives the name for a value inside the table and the plain decimal number for any other. With the
// five layer types, 1 gives "Vector" and 7 gives "7".
template <size_t N>
std::string NameOf(const std::array<std::string_view, N>& names, int64_t value) {
    // The test for negative values comes before the cast to size_t, which would turn -1 into a
    // huge index.
    if (value >= 0 && value < static_cast<int64_t>(N)) return std::string(names[static_cast<size_t>(value)]);
    return std::to_string(value);
}

// A member name (ASCII case ignored when asked) or the decimal digits of a
// defined value; nothing for anything else.
template <size_t N>
std::optional<size_t> ParseName(const std::array<std::string_view, N>& names, std::string_view text, bool ignoreCase) {
    // Names are tried before digits, and the index found is the enum value itself.
    for (size_t i = 0; i < N; ++i)
        if (ignoreCase ? EqualsIgnoreCase(names[i], text) : names[i] == text) return i;
    // Digits must fill the whole text and stay inside the table. For the layer types "3" gives 3
    // (Mask), while "3x" stops early, "7" is out of range and an empty text has no digits, so
    // these three give nothing.
    int64_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < 0 || n >= static_cast<int64_t>(N))
        return std::nullopt;
    return static_cast<size_t>(n);
}

// The member with the key, JSON null included (duplicate keys: the last).
const JsonValue* Find(const JsonValue& record, std::string_view key) { return record.FindLast(key); }

// The member with the key unless it is absent or null.
const JsonValue* Given(const JsonValue& record, std::string_view key) {
    // When a key occurs twice the last one decides, even if it is null: an earlier value under the
    // same key is not used instead.
    const JsonValue* v = record.FindLast(key);
    return v != nullptr && !v->IsNull() ? v : nullptr;
}

// Writes both halves of a place, so that ReadPlace, which needs the two together, finds a complete
// pair.
void WritePlace(JsonWriter& w, std::string_view offsetKey, std::string_view lengthKey, const BlobPlace& place) {
    w.Key(offsetKey).UInt(place.Offset);
    w.Key(lengthKey).UInt(place.Length);
}

// Reads a place only when both keys are there; one half alone gives nothing.
std::optional<BlobPlace> ReadPlace(const JsonValue& record, const JsonPath& path, std::string_view offsetKey,
                                   std::string_view lengthKey) {
    const JsonValue* offset = Given(record, offsetKey);
    const JsonValue* length = Given(record, lengthKey);
    std::optional<uint64_t> o, l;
    // Each half present is checked even when the other is missing, so a malformed offset fails the
    // record although a lone offset would have been dropped.
    if (offset) o = ReadInteger<uint64_t>(*offset, path.Member(offsetKey));
    if (length) l = ReadInteger<uint64_t>(*length, path.Member(lengthKey));
    if (!o || !l) return std::nullopt;
    return BlobPlace{*o, *l};
}

// The identity text of each SVG shape with scene markup, by shape id; a
// later shape with the same id replaces an earlier one.
std::vector<std::pair<std::string, std::string>> SceneIdentities(const VectorData& data,
                                                                 const ISvgSceneIdentity* svgIdentity) {
    // A list rather than a map, so that the identities are written in the order of the shapes. A
    // repeated id replaces the text in place and keeps the position of the first.
    std::vector<std::pair<std::string, std::string>> entries;
    for (const VectorShape& shape : data.Shapes) {
        const auto* svg = std::get_if<SvgShape>(&shape);
        if (svg == nullptr || !svg->Scene || svg->Scene->empty()) continue;
        std::optional<std::string> identity;
        // An identity the shape already carries wins over a new capture. Without one and without
        // svgIdentity the shape simply gets no entry.
        if (svg->SceneIdentity && !svg->SceneIdentity->empty())
            identity = svg->SceneIdentity;
        else if (svgIdentity != nullptr)
            identity = svgIdentity->CaptureIdentityFromMarkup(*svg->Scene);
        if (!identity) continue;
        // Only a JSON object can be embedded; the text itself is copied as it is.
        try {
            // The text is later written raw into the record, so anything that does not parse as an
            // object would break the JSON of the whole layer. Such an identity is left out instead
            // of failing the save.
            if (!ParseJson(*identity).IsObject()) continue;
        } catch (const JsonError&) {
            continue;
        }
        constexpr std::string_view Bom = "\xEF\xBB\xBF";
        // The text ends up in the middle of a larger document, where a UTF-8 byte order mark is
        // not valid JSON.
        if (identity->starts_with(Bom)) identity->erase(0, Bom.size());
        std::string id = svg->ShapeId.ToString();
        auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == id; });
        if (it != entries.end())
            it->second = std::move(*identity);
        else
            entries.emplace_back(std::move(id), std::move(*identity));
    }
    return entries;
}

// Gives SVG shapes their stored identity, matched by shape id, and lets svgIdentity rebuild the
// scene markup from it. Nothing here fails the layer for a bad entry: a map or entry that is not
// an object is passed over. The shapes must already be in data.
void ApplySceneIdentities(VectorData& data, const JsonValue& map, const JsonPath& path,
                          const ISvgSceneIdentity* svgIdentity) {
    if (!map.IsObject()) return;
    for (VectorShape& shape : data.Shapes) {
        auto* svg = std::get_if<SvgShape>(&shape);
        if (svg == nullptr || !svg->Scene || svg->Scene->empty()) continue;
        const std::string id = svg->ShapeId.ToString();
        const JsonValue* entry = map.FindLast(id);
        if (entry == nullptr || !entry->IsObject()) continue;
        // The identity text is kept byte for byte as the file stores it.
        std::string identity(path.Source().substr(entry->SourceOffset(), entry->SourceLength()));
        std::optional<std::string> scene;
        if (svgIdentity != nullptr) {
            try {
                // If restoring throws one of the errors below, the shape keeps both the scene and
                // the identity it had, because neither is assigned before this call returns.
                scene = svgIdentity->Restore(*svg->Scene, identity);
            } catch (const JsonError&) {
                continue;
            } catch (const FormatError&) {
                continue;
            } catch (const ArgumentError&) {
                continue;
            }
        }
        // Restoring may also yield no scene; then the markup stays and the identity is still kept.
        // The same holds without svgIdentity, so a load and save that cannot interpret an identity
        // still passes it on.
        if (scene) svg->Scene = std::move(*scene);
        svg->SceneIdentity = std::move(identity);
    }
}

// Writes the shape list twice, once as JSON text inside a string and once as a nested value,
// followed by the identities by shape id. A layer with no shapes that is not connectable gets none
// of these keys and reads back as a default VectorData.
void WriteVectorPayload(JsonWriter& w, const VectorData& data, const ISvgSceneIdentity* svgIdentity) {
    if (!data.Shapes.empty() || data.Connectable) {
        // Both keys carry the same list: readers take "vector_data" and fall
        // back to the text.
        const std::string shapes = ShapeListText(data.Shapes);
        w.Key("vector_shapes").String(shapes);
        w.Key("vector_data").StartObject();
        w.Key("connectable").Bool(data.Connectable);
        // The text from ShapeListText is already JSON, so it goes in unescaped here, whereas
        // String above escapes it.
        w.Key("shapes").RawValue(shapes);
        w.EndObject();
    }
    const auto identities = SceneIdentities(data, svgIdentity);
    if (identities.empty()) return;
    w.Key("svg_scene_identity").StartObject();
    // Raw output is valid here because SceneIdentities lets through only texts that parse as a
    // JSON object.
    for (const auto& [id, identity] : identities) w.Key(id).RawValue(identity);
    w.EndObject();
}

// The vector payload from "vector_data", or from "vector_shapes" when that
// is absent or its shapes are not readable JSON.
VectorData ReadVectorPayload(const JsonValue& record, const JsonPath& path) {
    // A payload that is not an object or a connectable that is not a boolean fails the record.
    // Only a JsonError from the shape list leads to the fallback, and a missing or null shape list
    // is an error in neither case.
    if (const JsonValue* payload = Given(record, "vector_data")) {
        // The path needs a name because its children point back to it; Member is deleted for
        // temporaries for that reason.
        const JsonPath p = path.Member("vector_data");
        if (!payload->IsObject()) p.Fail(*payload, "Expected an object for the vector data");
        VectorData data;
        if (const JsonValue* connectable = Given(*payload, "connectable"))
            data.Connectable = ReadBool(*connectable, p.Member("connectable"));
        const JsonValue* shapes = Find(*payload, "shapes");
        try {
            if (shapes != nullptr)
                data.Shapes = ReadShapeList(*shapes, p.Member("shapes")).value_or(std::vector<VectorShape>{});
            return data;
        } catch (const JsonError&) {
            // Falls back to the text below.
        }
    }
    VectorData data;
    const JsonValue* text = Given(record, "vector_shapes");
    // ReadLayerRecord has already checked that this value is a string, so its text can be taken
    // directly. An empty text means no shapes and is not parsed.
    if (text == nullptr || text->GetString().empty()) return data;
    try {
        const std::string& json = text->GetString();
        const JsonValue list = ParseJson(json);
        // The inner text gets a root path of its own, since positions in it have nothing to do
        // with positions in the surrounding file.
        if (auto shapes = ReadShapeList(list, JsonPath(json))) data.Shapes = std::move(*shapes);
    } catch (const JsonError&) {
        // The layer keeps an empty shape list.
    }
    return data;
}

// The notes this reader makes about what it could not read. They describe
// one load of one file, so a save does not write them back: the next load
// of that file would otherwise repeat each of them once more.
bool IsLoadNote(std::string_view note) {
    // Works on the prefix alone, so every note the reader makes about a loss must start with one
    // of these constants. A new kind of load note has to be added here, or it will be saved and
    // pile up with each load.
    return note.starts_with(FileReadNotes::TextReset) || note.starts_with(FileReadNotes::EffectLeftOut) ||
           note.starts_with(FileReadNotes::StyleLeftOut);
}

// The list is created with the first note, so a layer without notes keeps an unset list, which the
// writer treats differently from an empty one.
void AddImportNote(Layer& layer, std::string note) {
    if (!layer.ImportNotes) layer.ImportNotes.emplace();
    layer.ImportNotes->push_back(std::move(note));
}

// Reads each element with read; one that cannot be read is skipped with a
// note of the key lostNote saying why.
template <typename Read>
void ReadElements(Layer& layer, const JsonValue& record, const JsonPath& path, std::string_view key,
                  std::string_view what, std::string_view lostNote, Read read) {
    // Null counts as absent here and leaves the layer without elements. A caller for which null is
    // an error must check before the call, as is done for the styles.
    const JsonValue* list = Given(record, key);
    if (list == nullptr) return;
    const JsonPath listPath = path.Member(key);
    // A value that is not a list at all fails the record; only single elements can be lost with a
    // note.
    if (!list->IsArray()) listPath.Fail(*list, "Expected an array of " + std::string(what) + "s");
    const std::string lost(lostNote);
    ForEachItem(*list, listPath, [&](const JsonValue& item, const JsonPath& itemPath) {
        // The try block surrounds one element, so a bad second effect out of three leaves the
        // first and third in order plus one note. The callbacks append only after their element
        // was read completely, so no partial element stays behind.
        try {
            read(item, itemPath);
        } catch (const JsonError& e) {
            AddImportNote(layer, lost + e.Message() + " (at " + e.Path() + ")");
        } catch (const FormatError& e) {
            AddImportNote(layer, lost + e.Message());
        }
    });
}

// Writes the key only for a set optional; a set zero is written and so stays distinct from unset.
// Everything but double goes out as an unsigned number, so a signed or float type would need a
// branch of its own.
template <typename T>
void WriteIfSet(JsonWriter& w, std::string_view key, const std::optional<T>& value) {
    if (!value) return;
    w.Key(key);
    if constexpr (std::is_same_v<T, double>)
        w.Double(*value);
    else
        w.UInt(*value);
}

// False is expressed by leaving the key out, which readFlag in ReadLayerRecord turns back into
// false.
void WriteFlagIfSet(JsonWriter& w, std::string_view key, bool value) {
    if (value) w.Key(key).Bool(true);
}

}  // namespace

// The places must be final before the call, since their offsets and lengths go into the text as
// they are. The layer itself is not changed, and svgIdentity may be null.
void WriteLayerRecord(JsonWriter& w, const Layer& layer, const LayerBlobPlaces& places,
                      const ISvgSceneIdentity* svgIdentity) {
    w.StartObject();
    w.Key("id").UInt(layer.Id);
    w.Key("name").String(layer.Name);
    // A type outside the table is written as its number. The reader finds no name for it and keeps
    // the Raster type it starts with.
    w.Key("layer_type").String(NameOf(LayerTypeNames, static_cast<int32_t>(layer.Type)));
    // This names what the layer holds, which is separate from layer_type: a Mask or Group layer
    // without vector or text data is written as "Raster". The reader chooses the content by this
    // key and not by the type.
    const char* dataKind = std::holds_alternative<VectorData>(layer.Data) ? "Vector"
                           : std::holds_alternative<TextData>(layer.Data) ? "Text"
                                                                          : "Raster";
    w.Key("data").String(dataKind);
    w.Key("width").UInt(layer.Width);
    w.Key("height").UInt(layer.Height);
    w.Key("visible").Bool(layer.Visible);
    w.Key("opacity").Float(layer.Opacity);
    w.Key("blend_mode").String(BlendModes::Label(layer.BlendMode));
    w.Key("locked").Bool(layer.Locked);
    w.Key("lock_flags").Int(static_cast<int32_t>(layer.LockFlags));
    WriteIfSet(w, "parent_id", layer.ParentId);
    w.Key("styles").StartArray();
    for (const LayerStyle& style : layer.Styles) WriteStyle(w, style);
    w.EndArray();
    w.Key("clipping_mask").Bool(layer.ClippingMask);
    w.Key("collapsed").Bool(layer.Collapsed);
    w.Key("offset_x").Float(layer.OffsetX);
    w.Key("offset_y").Float(layer.OffsetY);
    if (layer.ColorLabel != LayerColorLabel::None)
        w.Key("color_label").String(NameOf(ColorLabelNames, static_cast<uint8_t>(layer.ColorLabel)));
    WritePlace(w, "pixel_offset", "pixel_len", places.Pixels);
    w.Key("effects").StartArray();
    // Empty entries in the effect list are skipped, so the array in the file can be shorter than
    // the list in memory.
    for (const auto& effect : layer.Effects)
        if (effect) WriteEffect(w, *effect);
    w.EndArray();
    w.Key("fill_opacity").Float(layer.FillOpacity);
    if (const auto& b = layer.MaskBounds) {
        // The order is top, left, bottom, right, unlike effect_frame below, which starts with x.
        // The reader takes the values by position.
        w.Key("mask_bounds").StartArray().Int(b->Top).Int(b->Left).Int(b->Bottom).Int(b->Right).EndArray();
    }
    w.Key("mask_default_color").UInt(layer.MaskDefaultColor);
    if (places.Mask) WritePlace(w, "mask_offset", "mask_len", *places.Mask);
    if (layer.Adjustment) {
        w.Key("adjustment");
        WriteAdjustment(w, *layer.Adjustment);
    }
    // The raw form needs both its key and its data; one without the other is not written.
    if (layer.AdjustmentRawKey && layer.AdjustmentRawData) {
        w.Key("adjustment_raw");
        WriteRawAdjustment(w, *layer.AdjustmentRawKey, *layer.AdjustmentRawData);
    }
    w.Key("curve_points").StartArray();
    for (const auto& [first, second] : layer.CurvePoints) w.StartArray().UInt(first).UInt(second).EndArray();
    w.EndArray();
    // A layer of the Group type counts as a group even when its own flag is off. The reader
    // applies the same rule.
    w.Key("is_group").Bool(layer.IsGroup || layer.Type == LayerType::Group);
    if (layer.LinkGroupId) w.Key("link_group_id").String(layer.LinkGroupId->ToString());
    if (layer.ArtboardId) w.Key("artboard_id").String(layer.ArtboardId->ToString());
    w.Key("is_section_divider").Bool(layer.IsSectionDivider);
    if (places.Heightmap) WritePlace(w, "heightmap_offset", "heightmap_len", *places.Heightmap);
    w.Key("impasto_depth").Float(layer.ImpastoDepth);
    w.Key("impasto_angle").Float(layer.ImpastoAngle);
    w.Key("impasto_altitude").Float(layer.ImpastoAltitude);
    if (places.WetnessMap) WritePlace(w, "wetness_map_offset", "wetness_map_len", *places.WetnessMap);
    w.Key("wetness_updated_unix_ms").Int(layer.WetnessUpdatedUnixMs);
    w.Key("drying_half_life_secs").Float(layer.DryingHalfLifeSecs);
    if (const auto* vector = std::get_if<VectorData>(&layer.Data)) WriteVectorPayload(w, *vector, svgIdentity);
    if (const auto* text = std::get_if<TextData>(&layer.Data)) {
        w.Key("text_data");
        WriteTextData(w, *text);
    }

    // Keys for what the first versions of the format did not keep.
    WriteFlagIfSet(w, "mask_disabled", layer.MaskDisabled);
    WriteFlagIfSet(w, "mask_position_relative", layer.MaskPositionRelative);
    WriteFlagIfSet(w, "mask_invert_on_blend", layer.MaskInvertOnBlend);
    WriteFlagIfSet(w, "mask_from_rendered_data", layer.MaskFromRenderedData);
    WriteIfSet(w, "user_mask_density", layer.UserMaskDensity);
    WriteIfSet(w, "user_mask_feather", layer.UserMaskFeather);
    WriteIfSet(w, "vector_mask_density", layer.VectorMaskDensity);
    WriteIfSet(w, "vector_mask_feather", layer.VectorMaskFeather);
    if (layer.BlendIf) {
        w.Key("blend_if");
        WriteBlendIf(w, *layer.BlendIf);
    }
    WriteFlagIfSet(w, "blend_clipped_as_group", layer.BlendClippedAsGroup);
    WriteFlagIfSet(w, "blend_interior_as_group", layer.BlendInteriorAsGroup);
    WriteFlagIfSet(w, "knockout", layer.Knockout);
    // The full set is left out of the record, and so is the gamma of exactly 1 below; the reader
    // leaves the layer's initial value alone when the key is absent.
    if (layer.BlendChannels != Layer::AllBlendChannels) w.Key("blend_channels").UInt(layer.BlendChannels);
    if (layer.TextEdgeGamma != 1.0f) w.Key("text_edge_gamma").Float(layer.TextEdgeGamma);
    if (places.EffectShape) WritePlace(w, "effect_shape_offset", "effect_shape_len", *places.EffectShape);
    // The band is split between record and blob, so neither half is written without the other.
    if (places.ShapeStroke && layer.ShapeStroke) {
        WritePlace(w, "shape_stroke_offset", "shape_stroke_len", *places.ShapeStroke);
        const Rgba& c = layer.ShapeStroke->Color;
        w.Key("shape_stroke_color").StartArray().UInt(c[0]).UInt(c[1]).UInt(c[2]).UInt(c[3]).EndArray();
    }
    // Only the box is written. The content generation that ties it to the pixels belongs to the
    // running program, and the reader stamps the box with that of the new layer.
    if (const std::optional<PixelRect> frame = layer.CurrentEffectFrame())
        w.Key("effect_frame").StartArray().Int(frame->X0).Int(frame->Y0).Int(frame->X1).Int(frame->Y1).EndArray();
    if (layer.ArtboardFrame) {
        w.Key("artboard_frame");
        WriteArtboardFrame(w, *layer.ArtboardFrame);
    }
    // The separate flag tells an angle of 0 from no angle at all, so a layer with angle 0 still
    // gets its key.
    if (layer.HasGlobalLightAngle) w.Key("global_light_angle").Float(layer.GlobalLightAngle);
    WritePsdShape(w, layer);
    if (layer.PlacedGraphicPlacement) {
        // The file keeps the quad where the layer's source lies now.
        PlacedGraphicPlacement placement = *layer.PlacedGraphicPlacement;
        placement.Quad = *PlacedGraphicGeometry::QuadOnCanvas(layer);
        w.Key("placed_graphic_placement");
        WritePlacement(w, placement);
    }
    if (const auto& source = layer.PlacedGraphicSource) {
        w.Key("placed_graphic_source").StartObject();
        w.Key("file_name").String(source->FileName);
        w.Key("link_path").String(source->LinkPath);
        // The size is written even when no blob place exists, so the record can still tell how
        // large the source is.
        w.Key("data_size").UInt(places.PlacedSourceSize);
        if (places.PlacedSource) WritePlace(w, "data_offset", "data_len", *places.PlacedSource);
        w.EndObject();
    }
    if (layer.ImportNotes) {
        std::vector<std::string_view> kept;
        for (const std::string& note : *layer.ImportNotes)
            if (!IsLoadNote(note)) kept.push_back(note);
        // An empty list is written as [], but a list holding nothing except load notes leaves the
        // key out. Otherwise such a layer would come back with an empty list instead of none.
        if (!kept.empty() || layer.ImportNotes->empty()) {
            w.Key("import_notes").StartArray();
            for (std::string_view note : kept) w.String(note);
            w.EndArray();
        }
    }
    w.EndObject();
}

// Errors not turned into notes or handled locally leave this function, and no partial layer is
// returned. The layer comes back without its blob contents, and path must stem from the text v was
// parsed from, as the identities are cut out of that text.
LayerRecord ReadLayerRecord(const JsonValue& v, const JsonPath& path, const ISvgSceneIdentity* svgIdentity) {
    if (!v.IsObject()) path.Fail(v, "Expected an object for a layer");
    auto member = [&](std::string_view key) { return path.Member(key); };
    // This helper and the next two look keys up with Find, so an absent key gives the default
    // while an explicit null reaches the reader and fails.
    auto readU32 = [&](std::string_view key) -> uint32_t {
        const JsonValue* value = Find(v, key);
        return value ? ReadInteger<uint32_t>(*value, member(key)) : 0;
    };
    auto readFloat = [&](std::string_view key, float absent) {
        const JsonValue* value = Find(v, key);
        return value ? ReadFloat(*value, member(key)) : absent;
    };
    auto readBool = [&](std::string_view key, bool absent) {
        const JsonValue* value = Find(v, key);
        return value ? ReadBool(*value, member(key)) : absent;
    };
    // Keys added after the first versions: null is the same as absent.
    auto readFlag = [&](std::string_view key) {
        const JsonValue* value = Given(v, key);
        return value ? ReadBool(*value, member(key)) : false;
    };
    auto readGuid = [&](std::string_view key) -> std::optional<Guid> {
        const JsonValue* value = Given(v, key);
        if (value == nullptr) return std::nullopt;
        return ReadGuid(*value, member(key));
    };

    std::string name;
    if (const JsonValue* n = Given(v, "name")) name = ReadString(*n, member("name")).value_or("");
    LayerRecord result;
    // The size comes from the record but the pixel buffer is empty, as the pixels lie in the blob
    // that Places.Pixels describes. The Raster type stands until a known layer_type replaces it.
    result.Layer = Layer::WithPixels(std::move(name), readU32("width"), readU32("height"), {}, LayerType::Raster);
    Layer& layer = *result.Layer;
    layer.OffsetX = readFloat("offset_x", 0);
    layer.OffsetY = readFloat("offset_y", 0);
    if (const JsonValue* label = Given(v, "color_label")) {
        auto text = ReadString(*label, member("color_label"));
        // An unknown label is ignored, not an error, and leaves the layer's label untouched.
        if (auto parsed = ParseName(ColorLabelNames, *text, false))
            layer.ColorLabel = static_cast<LayerColorLabel>(*parsed);
    }
    ReadElements(layer, v, path, "effects", "layer effect", FileReadNotes::EffectLeftOut,
                 [&](const JsonValue& e, const JsonPath& p) { layer.Effects.push_back(ReadEffect(e, p)); });
    if (const JsonValue* type = Given(v, "layer_type")) {
        // Case is ignored for types, so "raster" and "RASTER" are both accepted. Text that matches
        // no type leaves Raster in place.
        if (auto parsed = ParseName(LayerTypeNames, *ReadString(*type, member("layer_type")), true))
            layer.Type = static_cast<LayerType>(*parsed);
    }

    // An absent kind means pixels, and so does a string other than the exact "Vector" and "Text".
    std::string dataKind = "Raster";
    if (const JsonValue* data = Find(v, "data")) {
        if (data->IsNull()) member("data").Fail(*data, "The layer's data kind must not be null");
        dataKind = *ReadString(*data, member("data"));
    }
    if (dataKind == "Vector") {
        layer.Data = VectorData{};
    } else if (dataKind == "Text") {
        TextData text;
        if (const JsonValue* json = Find(v, "text_data")) {
            // Text that cannot be read leaves a text layer with default TextData and a note, so
            // the rest of the layer survives.
            try {
                if (auto read = ReadTextData(*json, member("text_data"))) text = std::move(*read);
            } catch (const JsonError& e) {
                AddImportNote(layer, std::string(FileReadNotes::TextReset) + e.Message() + " (at " + e.Path() + ")");
            }
        }
        layer.Data = std::move(text);
    }

    layer.Visible = readBool("visible", true);
    layer.Opacity = readFloat("opacity", 1);
    if (const JsonValue* blend = Find(v, "blend_mode")) {
        if (blend->IsNull()) member("blend_mode").Fail(*blend, "The layer's blend mode must not be null");
        layer.BlendMode = BlendModes::ModeFromLabel(*ReadString(*blend, member("blend_mode")));
    }
    layer.Locked = readBool("locked", false);
    if (const JsonValue* flags = Find(v, "lock_flags"))
        layer.LockFlags = static_cast<LayerLockFlags>(ReadInteger<int32_t>(*flags, member("lock_flags")));
    if (const JsonValue* parent = Given(v, "parent_id"))
        layer.ParentId = ReadInteger<uint64_t>(*parent, member("parent_id"));
    layer.ClippingMask = readBool("clipping_mask", false);
    layer.Collapsed = readBool("collapsed", false);
    if (const JsonValue* id = Find(v, "id")) layer.Id = ReadInteger<uint64_t>(*id, member("id"));
    layer.FillOpacity = readFloat("fill_opacity", 1);
    if (const JsonValue* bounds = Given(v, "mask_bounds")) {
        // Bounds need four values; a shorter array is no bounds.
        std::vector<int32_t> b;
        ForEachItem(*bounds, member("mask_bounds"),
                    [&](const JsonValue& item, const JsonPath& p) { b.push_back(ReadInteger<int32_t>(item, p)); });
        // Values after the fourth are ignored, whereas effect_frame and shape_stroke_color need
        // exactly four. An item that is not a 32-bit integer fails the record in any position.
        if (b.size() >= 4) layer.MaskBounds = LayerMaskBounds{b[0], b[1], b[2], b[3]};
    }
    if (const JsonValue* color = Find(v, "mask_default_color"))
        layer.MaskDefaultColor = ReadInteger<uint8_t>(*color, member("mask_default_color"));
    if (const JsonValue* points = Given(v, "curve_points")) {
        ForEachItem(*points, member("curve_points"), [&](const JsonValue& pair, const JsonPath& p) {
            std::vector<uint16_t> values;
            ForEachItem(pair, p, [&](const JsonValue& n, const JsonPath& np) {
                values.push_back(ReadInteger<uint16_t>(n, np));
            });
            // A point needs both levels; numbers after the second mean nothing.
            if (values.size() >= 2) layer.CurvePoints.emplace_back(values[0], values[1]);
        });
    }
    // Relies on layer.Type being read already, so this must stay below the handling of layer_type.
    layer.IsGroup = readBool("is_group", false) || layer.Type == LayerType::Group;
    layer.LinkGroupId = readGuid("link_group_id");
    layer.ArtboardId = readGuid("artboard_id");
    layer.IsSectionDivider = readBool("is_section_divider", false);
    layer.ImpastoDepth = readFloat("impasto_depth", 0);
    layer.ImpastoAngle = readFloat("impasto_angle", 0);
    layer.ImpastoAltitude = readFloat("impasto_altitude", 0);
    if (const JsonValue* time = Find(v, "wetness_updated_unix_ms"))
        layer.WetnessUpdatedUnixMs = ReadInteger<int64_t>(*time, member("wetness_updated_unix_ms"));
    layer.DryingHalfLifeSecs = readFloat("drying_half_life_secs", 0);

    // Stored texts are checked for their form whatever the layer's kind.
    if (const JsonValue* shapes = Given(v, "vector_shapes")) ReadString(*shapes, member("vector_shapes"));
    if (auto* vector = std::get_if<VectorData>(&layer.Data)) {
        *vector = ReadVectorPayload(v, path);
        if (const JsonValue* map = Given(v, "svg_scene_identity"))
            ApplySceneIdentities(*vector, *map, member("svg_scene_identity"), svgIdentity);
    }

    if (const JsonValue* adjustment = Given(v, "adjustment"))
        layer.Adjustment = ReadAdjustment(*adjustment, member("adjustment"));
    if (const JsonValue* raw = Given(v, "adjustment_raw")) {
        if (auto read = ReadRawAdjustment(*raw, member("adjustment_raw"))) {
            layer.AdjustmentRawKey = std::array<uint8_t, 4>{read->Key[0], read->Key[1], read->Key[2], read->Key[3]};
            layer.AdjustmentRawData = std::move(read->Data);
        }
    }
    // ReadElements would take null for an absent list, so it has to be refused beforehand. An
    // absent key is fine and gives no styles.
    if (const JsonValue* styles = Find(v, "styles"); styles != nullptr && styles->IsNull())
        member("styles").Fail(*styles, "The layer's styles must not be null");
    ReadElements(layer, v, path, "styles", "layer style", FileReadNotes::StyleLeftOut,
                 [&](const JsonValue& e, const JsonPath& p) {
                     // ReadStyle can return nothing without an error; such an element is dropped
                     // and makes no note.
                     if (auto style = ReadStyle(e, p)) layer.Styles.push_back(std::move(*style));
                 });

    // Unlike the optional places below, the pixel place is not optional, so its two halves are
    // read on their own and a missing one keeps its initial value.
    if (const JsonValue* offset = Given(v, "pixel_offset"))
        result.Places.Pixels.Offset = ReadInteger<uint64_t>(*offset, member("pixel_offset"));
    if (const JsonValue* length = Given(v, "pixel_len"))
        result.Places.Pixels.Length = ReadInteger<uint64_t>(*length, member("pixel_len"));
    result.Places.Mask = ReadPlace(v, path, "mask_offset", "mask_len");
    result.Places.Heightmap = ReadPlace(v, path, "heightmap_offset", "heightmap_len");
    result.Places.WetnessMap = ReadPlace(v, path, "wetness_map_offset", "wetness_map_len");
    result.Places.EffectShape = ReadPlace(v, path, "effect_shape_offset", "effect_shape_len");
    result.Places.ShapeStroke = ReadPlace(v, path, "shape_stroke_offset", "shape_stroke_len");
    if (result.Places.ShapeStroke) {
        // The colour travels in the record, the share in its blob: a band is
        // only whole once both are read.
        std::vector<uint8_t> c;
        if (const JsonValue* color = Given(v, "shape_stroke_color"))
            ForEachItem(*color, member("shape_stroke_color"),
                        [&](const JsonValue& item, const JsonPath& p) { c.push_back(ReadInteger<uint8_t>(item, p)); });
        // Without a full colour the place is dropped as well, so the caller never sees a stroke
        // place on a layer that has no band to receive it. The null share is to be filled from the
        // blob.
        if (c.size() == 4)
            layer.ShapeStroke = Layer::ShapeStrokeBand{nullptr, Rgba{c[0], c[1], c[2], c[3]}, 0};
        else
            result.Places.ShapeStroke.reset();
    }

    layer.MaskDisabled = readFlag("mask_disabled");
    layer.MaskPositionRelative = readFlag("mask_position_relative");
    layer.MaskInvertOnBlend = readFlag("mask_invert_on_blend");
    layer.MaskFromRenderedData = readFlag("mask_from_rendered_data");
    if (const JsonValue* d = Given(v, "user_mask_density"))
        layer.UserMaskDensity = ReadInteger<uint8_t>(*d, member("user_mask_density"));
    if (const JsonValue* f = Given(v, "user_mask_feather"))
        layer.UserMaskFeather = ReadDouble(*f, member("user_mask_feather"));
    if (const JsonValue* d = Given(v, "vector_mask_density"))
        layer.VectorMaskDensity = ReadInteger<uint8_t>(*d, member("vector_mask_density"));
    if (const JsonValue* f = Given(v, "vector_mask_feather"))
        layer.VectorMaskFeather = ReadDouble(*f, member("vector_mask_feather"));
    if (const JsonValue* ranges = Find(v, "blend_if")) layer.BlendIf = ReadBlendIf(*ranges, member("blend_if"));
    layer.BlendClippedAsGroup = readFlag("blend_clipped_as_group");
    layer.BlendInteriorAsGroup = readFlag("blend_interior_as_group");
    layer.Knockout = readFlag("knockout");
    if (const JsonValue* channels = Given(v, "blend_channels")) {
        layer.BlendChannels = ReadInteger<uint8_t>(*channels, member("blend_channels"));
        // The check covers the upper end only, because the type is unsigned; 0, no channel at all,
        // is accepted.
        if (layer.BlendChannels > Layer::AllBlendChannels)
            member("blend_channels").Fail(*channels, "The layer's blend channels must be a set of red, green and blue");
    }
    if (const JsonValue* gamma = Given(v, "text_edge_gamma")) {
        layer.TextEdgeGamma = ReadFloat(*gamma, member("text_edge_gamma"));
        // Written as a negated range so that NaN, which ReadFloat accepts as a string, fails too:
        // each comparison with NaN is false. Testing for below 0.1 or above 10 would let it
        // through.
        if (!(layer.TextEdgeGamma >= 0.1f && layer.TextEdgeGamma <= 10.0f))
            member("text_edge_gamma").Fail(*gamma, "The layer's text edge gamma must lie between 0.1 and 10");
    }
    // Read with the pixels it belongs to: nothing below changes the layer's
    // content generation.
    if (const JsonValue* frame = Given(v, "effect_frame")) {
        std::vector<int32_t> e;
        ForEachItem(*frame, member("effect_frame"),
                    [&](const JsonValue& item, const JsonPath& p) { e.push_back(ReadInteger<int32_t>(item, p)); });
        // A frame with any other number of values is ignored, and the layer simply has no stored
        // frame.
        if (e.size() == 4)
            layer.EffectFrame = Layer::EffectFrameBox{PixelRect{e[0], e[1], e[2], e[3]}, layer.ContentGeneration()};
    }
    if (const JsonValue* frame = Find(v, "artboard_frame"))
        layer.ArtboardFrame = ReadArtboardFrame(*frame, member("artboard_frame"));
    if (const JsonValue* angle = Given(v, "global_light_angle")) {
        layer.GlobalLightAngle = ReadFloat(*angle, member("global_light_angle"));
        layer.HasGlobalLightAngle = true;
    }
    if (const JsonValue* shape = Given(v, "psd_shape")) ReadPsdShape(*shape, member("psd_shape"), layer);
    if (const JsonValue* placement = Find(v, "placed_graphic_placement")) {
        layer.PlacedGraphicPlacement = ReadPlacement(*placement, member("placed_graphic_placement"));
        // The stored quad lies where the source was at the time of saving, so the current offset
        // becomes its origin. This needs offset_x and offset_y to be read already.
        if (layer.PlacedGraphicPlacement) layer.PlacedGraphicPlacement->QuadOrigin = {layer.OffsetX, layer.OffsetY};
    }
    if (const JsonValue* source = Given(v, "placed_graphic_source")) {
        const JsonPath p = member("placed_graphic_source");
        if (!source->IsObject()) p.Fail(*source, "Expected an object for the placed graphic's source");
        PlacedGraphicSourceBinding binding;
        if (const JsonValue* file = Given(*source, "file_name"))
            binding.FileName = *ReadString(*file, p.Member("file_name"));
        if (const JsonValue* link = Given(*source, "link_path"))
            binding.LinkPath = *ReadString(*link, p.Member("link_path"));
        // The size goes to the places rather than the binding and does not depend on a blob place,
        // matching how the writer keeps the two apart.
        if (const JsonValue* size = Given(*source, "data_size"))
            result.Places.PlacedSourceSize = ReadInteger<uint64_t>(*size, p.Member("data_size"));
        result.Places.PlacedSource = ReadPlace(*source, p, "data_offset", "data_len");
        layer.PlacedGraphicSource = std::move(binding);
    }
    if (const JsonValue* notes = Given(v, "import_notes")) {
        std::vector<std::string> read;
        ForEachItem(*notes, member("import_notes"), [&](const JsonValue& item, const JsonPath& p) {
            // Null items are skipped, while any other value that is not a string fails the record.
            if (auto note = ReadString(item, p)) read.push_back(std::move(*note));
        });
        // Notes made while reading this record come after the stored ones.
        if (layer.ImportNotes) read.insert(read.end(), layer.ImportNotes->begin(), layer.ImportNotes->end());
        layer.ImportNotes = std::move(read);
    }
    return result;
}

}  // namespace zamo::NativeJson
