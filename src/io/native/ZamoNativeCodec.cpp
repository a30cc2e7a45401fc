/*
 * Turns a document into a ZAMO file and back: a fixed header, JSON metadata, then a data section
 * with the layer blobs followed by the preview. Saving gathers the layers' buffers in one fixed
 * order, compresses them, and only then writes the metadata, which records each blob's offset and
 * compressed length. Loading goes the other way: check the header, parse the metadata, test each
 * layer blob's place and size, inflate the blobs in parallel and move the results into their
 * layers. Both directions share the blob kinds and the rules for a blob's uncompressed size, so a
 * change on one side needs its match on the other.
 */
#include "io/native/ZamoNativeCodec.h"

#include <array>
#include <charconv>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <string>
#include <string_view>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/JsonWriter.h"
#include "core/Parallel.h"
#include "core/Unicode.h"
#include "io/native/DocumentGuidesJson.h"
#include "io/native/NativeBlobs.h"
#include "io/native/NativeExtensionJson.h"
#include "io/native/NativeJsonForms.h"
#include "io/native/NativeLayerRecord.h"

namespace zamo::ZamoNativeCodec {

namespace {

using namespace NativeJson;

// Saved files carry this mark; the older one below is accepted when reading and is not written.
// Both are four bytes long, as the header code copies and compares exactly four.
constexpr std::string_view Magic = "ZAMO";
constexpr std::string_view LegacyMagic = "DURV";
// Four bytes of magic, four of version and four of metadata length, the two numbers little-endian.
// The metadata starts right behind, at byte 12.
constexpr size_t HeaderBytes = 12;

struct NamedValue {
    std::string_view name;
    int32_t value;
};

// The numbers are cast to and from ColorMode, so they must stay equal to that enumeration's
// values. They are not consecutive: 5 and 6 have no name here, so the table is searched by value
// and not indexed.
constexpr std::array<NamedValue, 8> ColorModeNames = {{{"Rgb", 0},
                                                       {"Grayscale", 1},
                                                       {"Indexed", 2},
                                                       {"Bitmap", 3},
                                                       {"Cmyk", 4},
                                                       {"Multichannel", 7},
                                                       {"Duotone", 8},
                                                       {"Lab", 9}}};
constexpr std::array<NamedValue, 3> DepthNames = {{{"Eight", 0}, {"Sixteen", 1}, {"ThirtyTwo", 2}}};

// Gives the name for a value in the table and otherwise its decimal digits, so writing does not
// fail on an unlisted value. With ColorModeNames, 9 gives "Lab" and 5 gives "5".
template <size_t N>
std::string NameOf(const std::array<NamedValue, N>& names, int32_t value) {
    for (const NamedValue& n : names)
        if (n.value == value) return std::string(n.name);
    return std::to_string(value);
}

// A member name in any ASCII case or the digits of a defined value.
template <size_t N>
std::optional<int32_t> ParseNamed(const std::array<NamedValue, N>& names, std::string_view text) {
    for (const NamedValue& n : names)
        if (EqualsIgnoreCase(n.name, text)) return n.value;
    int32_t value = 0;
    // from_chars skips no leading blanks and stops at the first character that is not a digit, so
    // the end pointer has to be compared too: "7x" parses as 7 but stops early and is refused.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // A number counts only if the table defines it: for colour modes "7" gives 7, while "5" gives
    // nothing and leaves the fallback to the caller.
    for (const NamedValue& n : names)
        if (n.value == value) return value;
    return std::nullopt;
}

// The kinds of blob a layer can own. A new kind needs a case in Describe, DescribeBlobs and
// LoadDocument, a line in CollectBlobs and PlanBlobs, and a place in LayerBlobPlaces.
enum class BlobKind { Pixels, Mask, Heightmap, WetnessMap, PlacedSource, EffectShape, ShapeStroke };

std::string_view Describe(BlobKind kind) {
    switch (kind) {
        case BlobKind::Pixels: return "pixel data";
        case BlobKind::Mask: return "mask";
        case BlobKind::Heightmap: return "heightmap";
        case BlobKind::WetnessMap: return "wetness map";
        case BlobKind::PlacedSource: return "placed graphic source";
        case BlobKind::EffectShape: return "effect shape";
        case BlobKind::ShapeStroke: return "shape stroke";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new kind is left out.
    return "data";
}

// Names a layer for error messages, counting from one and quoting the name as a JSON string: index
// 2 with the name Sky gives layer 3 ("Sky").
std::string LayerLabel(size_t index, const Layer& layer) {
    std::string label = "layer " + std::to_string(index + 1) + " (";
    AppendJsonString(label, layer.Name);
    return label + ")";
}

// Four bytes for each pixel. The width is widened before multiplying because the product can pass
// 32 bits: 70000 x 70000 x 4 is 19,600,000,000.
uint64_t PixelBytes(const Layer& layer) { return uint64_t{layer.Width} * layer.Height * 4; }

// One byte for each pixel, the size of a heightmap, wetness map, effect shape or shape stroke
// blob; 100 x 50 gives 5000.
uint64_t MapBytes(const Layer& layer) { return uint64_t{layer.Width} * layer.Height; }

// A mask covers its bounds, or the whole canvas when it has none; an
// inverted rectangle covers nothing.
uint64_t MaskBytes(const Layer& layer, uint32_t canvasWidth, uint32_t canvasHeight) {
    if (!layer.MaskBounds) return uint64_t{canvasWidth} * canvasHeight;
    const auto& b = *layer.MaskBounds;
    // The subtraction is done in 64 bits, since the distance between two 32-bit coordinates can be
    // as large as 4294967295. Left 50 and Right 10 give -40, which is raised to 0; without that
    // the cast to unsigned below would make it a huge size.
    const int64_t width = std::max<int64_t>(0, int64_t{b.Right} - b.Left);
    const int64_t height = std::max<int64_t>(0, int64_t{b.Bottom} - b.Top);
    return static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
}

// Sides of a canvas or layer that the model can hold: each fits a signed
// 32-bit coordinate and the RGBA buffer stays within the layer limit.
bool SizeFits(uint64_t width, uint64_t height) {
    constexpr uint64_t MaxSide = std::numeric_limits<int32_t>::max();
    // Both sides are limited first, so their 64-bit product cannot wrap. Dividing the byte limit
    // by four compares pixels with pixels and avoids one more multiplication.
    return width <= MaxSide && height <= MaxSide && width * height <= Layer::MaxPixelBytes / 4;
}

[[noreturn]] void Damaged(const std::string& what) { throw ZamoException("Damaged ZAMO file: " + what); }

// ---- writing -------------------------------------------------------------------

struct BlobInput {
    size_t layer;
    BlobKind kind;
    std::span<const uint8_t> bytes;
};

// Writes the whole metadata object. The places must have one entry for each layer, in layer order,
// and their offsets must already be final, since the text is not patched afterwards. Optional
// parts are left out when absent, and variables, notes and artboards also when empty, so a reader
// gets them back as absent.
void WriteDocumentRecord(JsonWriter& w, const NativeDocumentResult& doc, const std::vector<LayerBlobPlaces>& places,
                         std::optional<BlobPlace> preview, const NativeCodecOptions& options) {
    w.StartObject();
    w.Key("name").String(doc.Name);
    w.Key("canvas_width").UInt(doc.CanvasWidth);
    w.Key("canvas_height").UInt(doc.CanvasHeight);
    w.Key("resolution_ppi").Float(doc.ResolutionPpi);
    if (doc.ActiveLayerId) w.Key("active_layer_id").UInt(*doc.ActiveLayerId);
    w.Key("color_mode").String(NameOf(ColorModeNames, static_cast<int32_t>(doc.ColorMode)));
    w.Key("bits_per_channel").String(NameOf(DepthNames, static_cast<int32_t>(doc.BitsPerChannel)));
    w.Key("palette").StartArray();
    for (const auto& entry : doc.Palette) WriteBase64(w, entry);
    w.EndArray();
    w.Key("layers").StartArray();
    for (size_t i = 0; i < doc.Layers.size(); ++i) WriteLayerRecord(w, *doc.Layers[i], places[i], options.SvgIdentity);
    w.EndArray();
    // Both are needed: the document has the picture's size, the place says where its bytes went.
    if (doc.Preview && preview) {
        w.Key("preview").StartObject();
        // A negative size is written as 0; cast directly, -1 would become 4294967295. The artboard
        // sizes below are treated the same way.
        w.Key("width").UInt(static_cast<uint32_t>(std::max(0, doc.Preview->Width)));
        w.Key("height").UInt(static_cast<uint32_t>(std::max(0, doc.Preview->Height)));
        w.Key("offset").UInt(preview->Offset);
        w.Key("len").UInt(preview->Length);
        w.EndObject();
    }
    // Must be written for every file made here, because the reader takes a missing name to mean
    // raw blobs.
    w.Key("pixel_compression").String("zlib");
    if (doc.Variables && !doc.Variables->empty()) {
        w.Key("variables").StartObject();
        for (const auto& [name, value] : *doc.Variables) w.Key(name).String(value);
        w.EndObject();
    }
    if (doc.Notes && !doc.Notes->Notes.empty()) {
        w.Key("notes").StartArray();
        for (const PsdNote& note : doc.Notes->Notes) {
            w.StartObject();
            w.Key("x").Double(note.X).Key("y").Double(note.Y);
            w.Key("author").String(note.Author).Key("text").String(note.Text);
            w.Key("modified").String(note.Modified);
            if (note.Color) {
                w.Key("color").StartArray();
                for (float channel : *note.Color) w.Float(channel);
                w.EndArray();
            }
            w.Key("open").Bool(note.Open);
            w.EndObject();
        }
        w.EndArray();
    }
    if (doc.Artboards && !doc.Artboards->empty()) {
        w.Key("artboards").StartArray();
        for (const Artboard& a : *doc.Artboards) {
            w.StartObject();
            w.Key("id").String(a.Id.ToString());
            w.Key("name").String(a.Name);
            w.Key("x").Int(a.X);
            w.Key("y").Int(a.Y);
            w.Key("width").UInt(static_cast<uint32_t>(std::max(0, a.Width)));
            w.Key("height").UInt(static_cast<uint32_t>(std::max(0, a.Height)));
            w.EndObject();
        }
        w.EndArray();
    }
    if (doc.Guides) {
        w.Key("guides");
        WriteGuides(w, *doc.Guides);
    }
    if (doc.IccProfile) {
        w.Key("icc_profile");
        WriteBase64(w, *doc.IccProfile);
    }
    if (doc.Paths) {
        w.Key("paths");
        WritePaths(w, *doc.Paths);
    }
    if (doc.Slices) {
        w.Key("slices");
        WriteSlices(w, *doc.Slices);
    }
    w.EndObject();
}

// ---- reading -------------------------------------------------------------------

struct BlobRequest {
    size_t layer;
    BlobKind kind;
    BlobPlace place;
    uint64_t expected;
};

// Finds a key's value and treats JSON null like a missing key; if a key occurs more than once, the
// last one counts. Code that calls FindLast directly instead hands a null on to the value's own
// reader.
const JsonValue* Given(const JsonValue& record, std::string_view key) {
    const JsonValue* v = record.FindLast(key);
    return v != nullptr && !v->IsNull() ? v : nullptr;
}

// The data section of a file being read: its size and its bytes on demand,
// from the file's bytes in memory or from the file itself, so that a large
// file is read a piece at a time instead of held whole.
class DataSection {
public:
    virtual ~DataSection() = default;
    virtual uint64_t Size() const = 0;
    // The bytes [offset, offset + length) of the section, which lie within
    // it; buffer may be where they are put, and they stay valid while it is
    // left alone.
    virtual std::span<const uint8_t> Read(uint64_t offset, size_t length, std::vector<uint8_t>& buffer) const = 0;
};

// Reads by returning a view into the file's bytes and leaves the caller's buffer alone. A caller
// that wants to keep the bytes must therefore copy them, and the bytes given to the constructor
// must outlive the section.
class BytesSection final : public DataSection {
public:
    explicit BytesSection(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t Size() const override { return bytes_.size(); }
    std::span<const uint8_t> Read(uint64_t offset, size_t length, std::vector<uint8_t>&) const override {
        return bytes_.subspan(static_cast<size_t>(offset), length);
    }

private:
    std::span<const uint8_t> bytes_;
};

// Reads by filling the caller's buffer from the file, so a view from an earlier call with the same
// buffer is no longer good. The reader is held by reference and must outlive the section. The
// start must not lie past the end of the file, or Size would wrap; MetadataLength checks this
// before a section is made.
class FileSection final : public DataSection {
public:
    FileSection(const FileReader& file, uint64_t start) : file_(file), start_(start) {}
    uint64_t Size() const override { return file_.Size() - start_; }
    std::span<const uint8_t> Read(uint64_t offset, size_t length, std::vector<uint8_t>& buffer) const override {
        buffer.resize(length);
        file_.ReadAt(start_ + offset, buffer);
        return buffer;
    }

private:
    const FileReader& file_;
    uint64_t start_;
};

// Gives nothing when the preview is absent, empty or out of the data section, but a value of the
// wrong form or a size beyond 32 bits still fails the load. Its bytes are taken as they stand,
// since the writer does not compress them.
std::optional<NativePreview> ReadPreview(const JsonValue& record, const JsonPath& path, const DataSection& data) {
    const JsonValue* v = Given(record, "preview");
    if (v == nullptr) return std::nullopt;
    if (!v->IsObject()) path.Fail(*v, "Expected an object for the preview");
    auto read = [&](std::string_view key) -> uint64_t {
        const JsonValue* value = v->FindLast(key);
        return value ? ReadInteger<uint64_t>(*value, path.Member(key)) : 0;
    };
    const uint64_t width = read("width"), height = read("height"), offset = read("offset"), length = read("len");
    if (width > std::numeric_limits<uint32_t>::max() || height > std::numeric_limits<uint32_t>::max())
        path.Fail(*v, "The preview's size is out of range");
    // The preview is not document content: one that cannot be found is
    // simply not there.
    if (length == 0 || !RangeFits(offset, length, data.Size())) return std::nullopt;
    NativePreview preview;
    // The preview's own vector serves as the buffer. A file section fills it in place; a memory
    // section leaves it empty and returns a view elsewhere, which the pointer comparison detects
    // so that the bytes are copied.
    const std::span<const uint8_t> bytes = data.Read(offset, static_cast<size_t>(length), preview.Bytes);
    if (bytes.data() != preview.Bytes.data()) preview.Bytes.assign(bytes.begin(), bytes.end());
    // The file allows sizes up to 4294967295 while the model holds signed ones, so a width of
    // 3000000000 becomes 2147483647.
    preview.Width = SaturateToInt32(static_cast<double>(width));
    preview.Height = SaturateToInt32(static_cast<double>(height));
    return preview;
}

std::vector<std::vector<uint8_t>> ReadPalette(const JsonValue& record, const JsonPath& path) {
    std::vector<std::vector<uint8_t>> palette;
    const JsonValue* v = Given(record, "palette");
    if (v == nullptr) return palette;
    ForEachItem(*v, path.Member("palette"), [&](const JsonValue& item, const JsonPath& p) {
        // An item for which ReadBase64 gives nothing is dropped, so the entries after it move down
        // one index.
        if (auto entry = ReadBase64(item, p)) palette.push_back(std::move(*entry));
    });
    return palette;
}

std::optional<std::vector<std::pair<std::string, std::string>>> ReadVariables(const JsonValue& record,
                                                                              const JsonPath& path) {
    const JsonValue* v = Given(record, "variables");
    if (v == nullptr) return std::nullopt;
    const JsonPath p = path.Member("variables");
    const auto* members = ObjectOrNull(*v, p);
    std::vector<std::pair<std::string, std::string>> variables;
    // A repeated name keeps its first position and takes its last value: a=1, b=2, a=3 gives a=3,
    // b=2. The search through a vector, instead of a map, keeps the variables in file order.
    for (const JsonMember& m : *members) {
        std::string value = ReadString(m.Value, p.Member(m.Key)).value_or("");
        auto it = std::find_if(variables.begin(), variables.end(), [&](const auto& e) { return e.first == m.Key; });
        if (it != variables.end())
            it->second = std::move(value);
        else
            variables.emplace_back(m.Key, std::move(value));
    }
    return variables;
}

// Returns null both for a missing list and for one with no notes left after null items are
// dropped. Keys missing from a note leave that member as a new PsdNote has it.
std::shared_ptr<const PsdNotes> ReadNotes(const JsonValue& record, const JsonPath& path) {
    const JsonValue* v = Given(record, "notes");
    if (v == nullptr) return nullptr;
    auto notes = std::make_shared<PsdNotes>();
    ForEachItem(*v, path.Member("notes"), [&](const JsonValue& item, const JsonPath& p) {
        if (item.IsNull()) return;
        if (!item.IsObject()) p.Fail(item, "Expected an object for a note");
        PsdNote note;
        if (const JsonValue* x = Given(item, "x")) note.X = ReadDouble(*x, p.Member("x"));
        if (const JsonValue* y = Given(item, "y")) note.Y = ReadDouble(*y, p.Member("y"));
        // The string is dereferenced at once because Given has already ruled out null; the other
        // texts read this way rely on the same thing.
        if (const JsonValue* a = Given(item, "author")) note.Author = *ReadString(*a, p.Member("author"));
        if (const JsonValue* t = Given(item, "text")) note.Text = *ReadString(*t, p.Member("text"));
        if (const JsonValue* m = Given(item, "modified")) note.Modified = *ReadString(*m, p.Member("modified"));
        if (const JsonValue* c = Given(item, "color")) {
            // These values stand for channels the file leaves out: a colour of [0.5] becomes 0.5,
            // 0.88, 0.4. A channel after the third is counted but neither read nor checked.
            std::array<float, 3> rgb{1.0f, 0.88f, 0.4f};
            size_t i = 0;
            ForEachItem(*c, p.Member("color"), [&](const JsonValue& channel, const JsonPath& cp) {
                if (i < rgb.size()) rgb[i] = ReadFloat(channel, cp);
                ++i;
            });
            note.Color = std::make_shared<const std::array<float, 3>>(rgb);
        }
        if (const JsonValue* open = Given(item, "open")) note.Open = ReadBool(*open, p.Member("open"));
        notes->Notes.push_back(std::move(note));
    });
    if (notes->Notes.empty()) return nullptr;
    return notes;
}

// Unlike notes, a list that is present but empty stays an empty list and does not turn into an
// absent one.
std::optional<std::vector<Artboard>> ReadArtboards(const JsonValue& record, const JsonPath& path) {
    const JsonValue* v = Given(record, "artboards");
    if (v == nullptr) return std::nullopt;
    std::vector<Artboard> artboards;
    ForEachItem(*v, path.Member("artboards"), [&](const JsonValue& item, const JsonPath& p) {
        if (item.IsNull()) return;
        if (!item.IsObject()) p.Fail(item, "Expected an object for an artboard");
        Artboard a;
        // Clears the identifier and name a new Artboard starts with, so that a file without these
        // keys gives a zero identifier and an empty name.
        a.Id = Guid{};
        a.Name.clear();
        if (const JsonValue* id = Given(item, "id")) a.Id = ReadGuid(*id, p.Member("id"));
        if (const JsonValue* name = Given(item, "name")) a.Name = *ReadString(*name, p.Member("name"));
        if (const JsonValue* x = item.FindLast("x")) a.X = ReadInteger<int32_t>(*x, p.Member("x"));
        if (const JsonValue* y = item.FindLast("y")) a.Y = ReadInteger<int32_t>(*y, p.Member("y"));
        // Read as unsigned, as the writer stores it, and then limited to the largest signed value
        // the model can hold.
        if (const JsonValue* w = item.FindLast("width"))
            a.Width = SaturateToInt32(static_cast<double>(ReadInteger<uint32_t>(*w, p.Member("width"))));
        if (const JsonValue* h = item.FindLast("height"))
            a.Height = SaturateToInt32(static_cast<double>(ReadInteger<uint32_t>(*h, p.Member("height"))));
        artboards.push_back(std::move(a));
    });
    return artboards;
}

// Where each blob of a layer goes and how big it must be; every place is
// checked against the data section before anything is allocated.
void PlanBlobs(size_t index, const Layer& layer, const LayerBlobPlaces& places, const NativeDocumentResult& doc,
               bool zlib, uint64_t dataSize, std::vector<BlobRequest>& requests) {
    // Checks one blob and queues it. The order of the calls below is the order of the requests,
    // which later decides which of several failures is reported.
    auto add = [&](BlobKind kind, const BlobPlace& place, uint64_t expected) {
        const std::string what = "the " + std::string(Describe(kind)) + " of " + LayerLabel(index, layer);
        if (!RangeFits(place.Offset, place.Length, dataSize)) Damaged(what + " lies outside the data section");
        // The expected size becomes the size of an allocation, so it is limited here. This matters
        // most for a placed source, whose size comes straight from the metadata and not from the
        // layer's checked dimensions.
        if (expected > Layer::MaxPixelBytes) Damaged(what + " is larger than a layer can hold");
        // A raw blob is used as it stands, so its stored length must match exactly: a 10 x 10
        // layer needs 400 bytes of pixels, and 399 or 401 fail.
        if (!zlib && place.Length != expected)
            Damaged(what + " holds " + std::to_string(place.Length) + " bytes, not the " + std::to_string(expected) +
                    " it needs");
        // Compares the claimed size with the most that so many compressed bytes could give, so a
        // tiny blob that claims a huge size fails before memory is set aside for it.
        if (zlib && expected > NativeBlobs::MaxInflatedSize(place.Length))
            Damaged(what + " is too short to hold the " + std::to_string(expected) + " bytes it needs");
        requests.push_back({index, kind, place, expected});
    };
    // A pixel blob of no bytes stands for a fully transparent layer.
    if (places.Pixels.Length != 0) add(BlobKind::Pixels, places.Pixels, PixelBytes(layer));
    if (places.Mask) add(BlobKind::Mask, *places.Mask, MaskBytes(layer, doc.CanvasWidth, doc.CanvasHeight));
    if (places.Heightmap) add(BlobKind::Heightmap, *places.Heightmap, MapBytes(layer));
    if (places.WetnessMap) add(BlobKind::WetnessMap, *places.WetnessMap, MapBytes(layer));
    if (places.PlacedSource) add(BlobKind::PlacedSource, *places.PlacedSource, places.PlacedSourceSize);
    if (places.EffectShape) add(BlobKind::EffectShape, *places.EffectShape, MapBytes(layer));
    if (places.ShapeStroke) add(BlobKind::ShapeStroke, *places.ShapeStroke, MapBytes(layer));
}

// Returns a blob's uncompressed bytes. It runs on several threads at once, so its buffers are
// local and it only reads from the layer and the data section.
std::vector<uint8_t> ReadBlob(const BlobRequest& request, const Layer& layer, const DataSection& data, bool zlib) {
    const uint64_t offset = request.place.Offset;
    if (!zlib) {
        std::vector<uint8_t> raw;
        const std::span<const uint8_t> bytes = data.Read(offset, static_cast<size_t>(request.place.Length), raw);
        // A memory section returns a view of the file and leaves raw empty, so the bytes are
        // copied; a file section has already put them in raw.
        if (bytes.data() != raw.data()) raw.assign(bytes.begin(), bytes.end());
        return raw;
    }
    std::vector<uint8_t> piece;
    try {
        // The inflater asks for positions within the blob, so the blob's own offset is added. One
        // buffer serves all the pieces, and each piece is valid only until the next is asked for.
        return NativeBlobs::Inflate([&](uint64_t at, size_t length) { return data.Read(offset + at, length, piece); },
                                    request.place.Length, request.expected);
    } catch (const FormatError& e) {
        // Rethrows a format error with the blob's kind and layer in the message. Exceptions of
        // other types, such as one from reading the file, pass through unchanged.
        Damaged("the " + std::string(Describe(request.kind)) + " of " + LayerLabel(request.layer, layer) +
                " cannot be inflated: " + e.Message());
    }
}

}  // namespace

// Gathers the parts of a document that the writer needs. The layer list is a list of pointers, so
// the pixel buffers are not duplicated and the layers must not change while the result is being
// saved. The profile comes from the caller, and no preview is set here.
NativeDocumentResult FromDocument(const Document& document, std::optional<std::vector<uint8_t>> iccProfile) {
    NativeDocumentResult result;
    result.Name = document.Name;
    result.CanvasWidth = static_cast<uint32_t>(std::max(0, document.Width));
    result.CanvasHeight = static_cast<uint32_t>(std::max(0, document.Height));
    result.ResolutionPpi = document.ResolutionPpi;
    result.ColorMode = document.ColorMode;
    result.BitsPerChannel = document.BitsPerChannel;
    result.ActiveLayerId = document.ActiveLayerId();
    result.Layers = document.Layers;
    result.Palette = document.Palette;
    // Empty lists are left absent, which is also how they come back from a file that does not have
    // them.
    if (!document.Variables.empty()) result.Variables = document.Variables;
    if (!document.Artboards.empty()) result.Artboards = document.Artboards;
    result.Notes = document.Notes;
    result.Guides = document.Guides;
    result.Paths = document.Paths;
    result.Slices = document.Slices;
    result.IccProfile = std::move(iccProfile);
    return result;
}

namespace {

// A document ready to be written: every blob compressed, every offset known.
struct EncodedDocument {
    std::array<uint8_t, HeaderBytes> Header{};
    std::string Metadata;
    // Filled only by Encode. The two streaming saves send their compressed parts elsewhere and use
    // just the header, metadata and preview from this struct.
    std::vector<NativeBlobs::CompressedBlob> Blobs;
    // Points into the document being saved, which must outlive this object.
    const NativePreview* Preview = nullptr;

    uint64_t Size() const {
        uint64_t size = Header.size() + Metadata.size();
        for (const auto& blob : Blobs) size += blob.Size();
        return size + (Preview ? Preview->Bytes.size() : 0);
    }

    // The order is the file format: offsets in the metadata count from the first byte after it,
    // through the blobs in input order, with the preview last.
    void WriteTo(OutputSink& target) const {
        target.Write(Header);
        target.Write(Metadata);
        for (const auto& blob : Blobs)
            for (const auto& part : blob.Parts) target.Write(part);
        if (Preview) target.Write(Preview->Bytes);
    }
};

// Every blob the document writes, in file order, each of the size its layer
// needs: buffers of the wrong size are written as that size.
struct BlobInputs {
    // Holds the padded or shortened copies that some spans point to. A deque keeps its elements
    // where they are as it grows, so earlier spans stay valid when another copy is added.
    std::deque<std::vector<uint8_t>> Resized;
    std::vector<BlobInput> Inputs;
    // Entry k views the same bytes as Inputs[k], so the index the compressor reports for a part
    // also identifies its layer and kind.
    std::vector<std::span<const uint8_t>> Spans;
};

void CollectBlobs(const NativeDocumentResult& doc, BlobInputs& blobs) {
    // All layers are checked before any is read, so a null one stops the save before compression
    // starts.
    for (const auto& layer : doc.Layers)
        if (!layer) throw ArgumentNullError("document", "The document's layer list holds a null layer.");

    // Returns the bytes unchanged when their size is right. Otherwise it makes a copy that is cut
    // or padded: where 16 bytes are needed, a buffer of 20 loses its last 4 and one of 10 gains 6
    // fill bytes. The document's own buffer is not touched.
    auto fit = [&](std::span<const uint8_t> bytes, uint64_t size, uint8_t fill) -> std::span<const uint8_t> {
        if (bytes.size() == size) return bytes;
        auto& copy = blobs.Resized.emplace_back(
            bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(std::min<uint64_t>(size, bytes.size())));
        copy.resize(static_cast<size_t>(size), fill);
        return copy;
    };
    std::vector<BlobInput>& inputs = blobs.Inputs;
    for (size_t i = 0; i < doc.Layers.size(); ++i) {
        const Layer& layer = *doc.Layers[i];
        inputs.push_back({i, BlobKind::Pixels, fit(layer.Pixels, PixelBytes(layer), 0)});
        // A mask that is too short is padded with the mask's default colour, not with zero as the
        // other buffers are.
        if (layer.Mask)
            inputs.push_back(
                {i, BlobKind::Mask,
                 fit(*layer.Mask, MaskBytes(layer, doc.CanvasWidth, doc.CanvasHeight), layer.MaskDefaultColor)});
        if (layer.Heightmap) inputs.push_back({i, BlobKind::Heightmap, fit(*layer.Heightmap, MapBytes(layer), 0)});
        if (layer.WetnessMap) inputs.push_back({i, BlobKind::WetnessMap, fit(*layer.WetnessMap, MapBytes(layer), 0)});
        // The one blob whose size does not follow from the layer's or canvas's dimensions. It is
        // written at its own length, and DescribeBlobs records that length for the reader.
        if (layer.PlacedGraphicSource && !layer.PlacedGraphicSource->Data.empty())
            inputs.push_back({i, BlobKind::PlacedSource, layer.PlacedGraphicSource->Data});
        // A shape its pixels have left behind is not part of the layer any more.
        if (const std::span<const uint8_t> shape = layer.CurrentEffectShape(); !shape.empty())
            inputs.push_back({i, BlobKind::EffectShape, shape});
        if (const std::span<const uint8_t> share = layer.CurrentShapeStrokeShare(); !share.empty())
            inputs.push_back({i, BlobKind::ShapeStroke, share});
    }
    blobs.Spans.reserve(inputs.size());
    for (const BlobInput& input : inputs) blobs.Spans.push_back(input.bytes);
}

// The header and metadata of a document whose compressed blobs have the
// given sizes, in the order of the inputs.
void DescribeBlobs(const NativeDocumentResult& doc, const NativeCodecOptions& options,
                   const std::vector<BlobInput>& inputs, const std::vector<uint64_t>& sizes, EncodedDocument& encoded) {
    // A kind the layer does not have keeps its unset place, which is how the layer record knows
    // that there is no such blob.
    std::vector<LayerBlobPlaces> places(doc.Layers.size());
    // Offsets count from the start of the data section and not of the file, so they do not depend
    // on the length of the metadata that contains them. Blobs of 120 and 30 bytes get offsets 0
    // and 120, and a preview behind them gets 150.
    uint64_t offset = 0;
    for (size_t k = 0; k < inputs.size(); ++k) {
        const BlobPlace place{offset, sizes[k]};
        offset += place.Length;
        LayerBlobPlaces& p = places[inputs[k].layer];
        switch (inputs[k].kind) {
            case BlobKind::Pixels: p.Pixels = place; break;
            case BlobKind::Mask: p.Mask = place; break;
            case BlobKind::Heightmap: p.Heightmap = place; break;
            case BlobKind::WetnessMap: p.WetnessMap = place; break;
            case BlobKind::PlacedSource:
                p.PlacedSource = place;
                // The uncompressed size, while the place holds the compressed one; the reader
                // needs both to check and inflate the blob.
                p.PlacedSourceSize = inputs[k].bytes.size();
                break;
            case BlobKind::EffectShape: p.EffectShape = place; break;
            case BlobKind::ShapeStroke: p.ShapeStroke = place; break;
        }
    }
    std::optional<BlobPlace> preview;
    if (doc.Preview) preview = BlobPlace{offset, doc.Preview->Bytes.size()};

    JsonWriter w;
    WriteDocumentRecord(w, doc, places, preview, options);
    encoded.Metadata = w.Take();
    // The header has 32 bits for this length, so longer metadata is refused instead of being cut
    // off by the cast below.
    if (encoded.Metadata.size() > std::numeric_limits<uint32_t>::max())
        throw ArgumentError("The document's metadata is larger than a native file can hold.", "document");
    std::memcpy(encoded.Header.data(), Magic.data(), 4);
    StoreU32LE(encoded.Header.data() + 4, static_cast<uint32_t>(FormatVersion));
    StoreU32LE(encoded.Header.data() + 8, static_cast<uint32_t>(encoded.Metadata.size()));
    encoded.Preview = doc.Preview ? &*doc.Preview : nullptr;
}

// Compresses everything before describing it, since the metadata needs the final sizes. The
// compressed blobs are all held in memory at once, which the two streaming saves avoid.
EncodedDocument Encode(const NativeDocumentResult& doc, const NativeCodecOptions& options) {
    BlobInputs blobs;
    CollectBlobs(doc, blobs);
    EncodedDocument encoded;
    encoded.Blobs = NativeBlobs::CompressAll(blobs.Spans);
    std::vector<uint64_t> sizes;
    for (const auto& blob : encoded.Blobs) sizes.push_back(blob.Size());
    DescribeBlobs(doc, options, blobs.Inputs, sizes, encoded);
    return encoded;
}

// Chunks in flight when a save streams its blobs into a file or a buffer:
// enough to keep every core busy, few enough that the compressed bytes held
// stay small beside the layers.
constexpr size_t StreamChunksInFlight = 48;

}  // namespace

void SaveNativeDocumentToStream(const NativeDocumentResult& document, OutputSink& target,
                                const NativeCodecOptions& options) {
    // The metadata stands before the blobs but depends on their compressed sizes, and a sink is
    // only written forwards, so encoding must be complete before the first byte goes out.
    Encode(document, options).WriteTo(target);
}

std::vector<uint8_t> EncodeNativeDocument(const NativeDocumentResult& document, const NativeCodecOptions& options) {
    BlobInputs blobs;
    CollectBlobs(document, blobs);
    // The blobs are compressed straight into the data section of the file,
    // a few chunks at a time, rather than held apart and copied after. The
    // metadata written with each blob's largest size is at least as long as
    // the real one, so the reserved room takes the whole file and the data
    // moves only once, when the header and metadata go in front of it.
    std::vector<uint64_t> sizes;
    uint64_t dataBound = 0;
    for (const auto& span : blobs.Spans) {
        sizes.push_back(NativeBlobs::MaxCompressedSize(span.size()));
        dataBound += sizes.back();
    }
    // A trial description used only for its length. Larger sizes also make larger offsets, and
    // neither can then have fewer decimal digits than the real ones.
    EncodedDocument bound;
    DescribeBlobs(document, options, blobs.Inputs, sizes, bound);
    std::vector<uint8_t> file;
    file.reserve(static_cast<size_t>(bound.Header.size() + bound.Metadata.size() + dataBound +
                                     (bound.Preview ? bound.Preview->Bytes.size() : 0)));
    // The same list now counts real bytes. Left as they were, the upper bounds would be added to
    // each blob's compressed size.
    std::fill(sizes.begin(), sizes.end(), 0);
    // Parts must arrive in blob order, because they are appended without any marks between them
    // and the offsets are later worked out as running sums of the sizes.
    NativeBlobs::CompressInOrder(blobs.Spans, StreamChunksInFlight, [&](size_t blob, std::vector<uint8_t> part) {
        sizes[blob] += part.size();
        file.insert(file.end(), part.begin(), part.end());
    });
    EncodedDocument encoded;
    DescribeBlobs(document, options, blobs.Inputs, sizes, encoded);
    std::vector<uint8_t> front(encoded.Header.begin(), encoded.Header.end());
    front.insert(front.end(), encoded.Metadata.begin(), encoded.Metadata.end());
    // Goes in before the preview is appended, so the shift moves only the compressed blobs. The
    // preview's offset already places it after the last of them.
    file.insert(file.begin(), front.begin(), front.end());
    if (encoded.Preview) file.insert(file.end(), encoded.Preview->Bytes.begin(), encoded.Preview->Bytes.end());
    return file;
}

void SaveNativeDocument(const NativeDocumentResult& document, const std::filesystem::path& path,
                        const NativeCodecOptions& options) {
    // The metadata gives every blob's compressed size, so it is known only
    // once all are compressed: they go to an unnamed file beside the target
    // as they finish, instead of all waiting in memory.
    std::optional<SpillFile> spill = SpillFile::Create(path.parent_path());
    // Without a spill file the blobs are compressed in memory instead; both ways write the parts
    // of the file in the same order.
    if (!spill) {
        AtomicWriteFile(path, [&](OutputSink& sink) { SaveNativeDocumentToStream(document, sink, options); });
        return;
    }
    BlobInputs blobs;
    CollectBlobs(document, blobs);
    // Starts at zero and grows with each part, as one blob may arrive in several parts.
    std::vector<uint64_t> sizes(blobs.Spans.size(), 0);
    NativeBlobs::CompressInOrder(blobs.Spans, StreamChunksInFlight, [&](size_t blob, std::vector<uint8_t> part) {
        sizes[blob] += part.size();
        spill->Append(part);
    });
    EncodedDocument encoded;
    DescribeBlobs(document, options, blobs.Inputs, sizes, encoded);
    // The target is first touched here, after compression and the metadata have succeeded, so a
    // failure in either leaves an existing file as it was. The write order must match
    // EncodedDocument::WriteTo.
    AtomicWriteFile(path, [&](OutputSink& sink) {
        sink.Write(encoded.Header);
        sink.Write(encoded.Metadata);
        spill->CopyTo(sink);
        if (encoded.Preview) sink.Write(encoded.Preview->Bytes);
    });
}

namespace {

// The metadata's length from the header (the file's first bytes, as many as
// there are up to HeaderBytes) of a file of fileSize bytes.
uint32_t MetadataLength(std::span<const uint8_t> header, uint64_t fileSize) {
    // Reads four bytes without checking that they exist, so it may be called only after the length
    // test, which comes first in the condition below and cuts it short.
    auto magicIs = [&](std::string_view magic) { return std::memcmp(header.data(), magic.data(), 4) == 0; };
    if (header.size() < HeaderBytes || !(magicIs(Magic) || magicIs(LegacyMagic)))
        throw ZamoException("Not a valid ZAMO or legacy DURV file");
    // Read as a signed number, so a stored FFFFFFFF becomes -1 and is refused by the lower limit.
    const auto version = static_cast<int32_t>(LoadU32LE(header.data() + 4));
    if (version < 1 || version > FormatVersion)
        throw ZamoException("Unsupported ZAMO version: " + std::to_string(version));
    const uint32_t metaLength = LoadU32LE(header.data() + 8);
    // Uses the size of the whole file, not of the header span. In a file of 100 bytes the metadata
    // may take up to 88.
    if (!RangeFits(HeaderBytes, metaLength, fileSize)) throw ZamoException("Truncated ZAMO metadata");
    return metaLength;
}

// Builds the document in stages that depend on each other: canvas size and compression first, then
// the layers and their blob requests, then the blobs themselves. Nothing is inflated until the
// whole metadata has been read and every layer blob's place checked.
NativeDocumentResult LoadDocument(std::string_view metadata, const DataSection& data,
                                  const NativeCodecOptions& options) {
    const JsonDocument meta = JsonDocument::Parse(std::string(metadata));
    const JsonValue& root = meta.Root();
    const JsonPath path(meta.Source());
    if (!root.IsObject()) path.Fail(root, "Expected an object for the document");

    NativeDocumentResult doc;
    if (const JsonValue* name = Given(root, "name")) doc.Name = *ReadString(*name, path.Member("name"));
    if (const JsonValue* w = root.FindLast("canvas_width"))
        doc.CanvasWidth = ReadInteger<uint32_t>(*w, path.Member("canvas_width"));
    if (const JsonValue* h = root.FindLast("canvas_height"))
        doc.CanvasHeight = ReadInteger<uint32_t>(*h, path.Member("canvas_height"));
    if (const JsonValue* ppi = root.FindLast("resolution_ppi"))
        doc.ResolutionPpi = ReadFloat(*ppi, path.Member("resolution_ppi"));
    if (const JsonValue* active = Given(root, "active_layer_id"))
        doc.ActiveLayerId = ReadInteger<uint64_t>(*active, path.Member("active_layer_id"));
    // A mode that is not known, by name or number, is read as 0, which is Rgb; an unknown depth
    // likewise becomes Eight. Only a value of the wrong form fails.
    if (const JsonValue* mode = Given(root, "color_mode"))
        doc.ColorMode = static_cast<ColorMode>(
            ParseNamed(ColorModeNames, *ReadString(*mode, path.Member("color_mode"))).value_or(0));
    if (const JsonValue* bits = Given(root, "bits_per_channel"))
        doc.BitsPerChannel = static_cast<BitsPerChannel>(
            ParseNamed(DepthNames, *ReadString(*bits, path.Member("bits_per_channel"))).value_or(0));
    doc.Palette = ReadPalette(root, path);
    doc.Variables = ReadVariables(root, path);
    doc.Artboards = ReadArtboards(root, path);
    doc.Notes = ReadNotes(root, path);
    if (const JsonValue* guides = root.FindLast("guides")) doc.Guides = ReadGuides(*guides, path.Member("guides"));
    if (const JsonValue* icc = root.FindLast("icc_profile"))
        doc.IccProfile = ReadBase64(*icc, path.Member("icc_profile"));
    if (const JsonValue* paths = root.FindLast("paths")) doc.Paths = ReadPaths(*paths, path.Member("paths"));
    if (const JsonValue* slices = root.FindLast("slices")) doc.Slices = ReadSlices(*slices, path.Member("slices"));
    // Must come before the layers are planned, since a mask without bounds takes its size from the
    // canvas.
    if (!SizeFits(doc.CanvasWidth, doc.CanvasHeight))
        Damaged("the canvas is " + std::to_string(doc.CanvasWidth) + " x " + std::to_string(doc.CanvasHeight) +
                " pixels, more than a document can hold");

    // Any other name, or none, means raw blobs of their exact sizes.
    bool zlib = false;
    if (const JsonValue* compression = Given(root, "pixel_compression"))
        zlib = EqualsIgnoreCase(*ReadString(*compression, path.Member("pixel_compression")), "zlib");

    std::vector<BlobRequest> requests;
    if (const JsonValue* layers = root.FindLast("layers")) {
        const JsonPath list = path.Member("layers");
        // A missing list gives a document without layers, but a null one is not an array and
        // fails.
        if (!layers->IsArray()) list.Fail(*layers, "Expected an array of layers");
        for (size_t i = 0; i < layers->Items().size(); ++i) {
            LayerRecord record = ReadLayerRecord(layers->Items()[i], list.Item(i), options.SvgIdentity);
            const Layer& layer = *record.Layer;
            // Checked before PlanBlobs, so the sizes it works out from the layer's sides cannot
            // overflow.
            if (!SizeFits(layer.Width, layer.Height))
                Damaged(LayerLabel(i, layer) + " is " + std::to_string(layer.Width) + " x " +
                        std::to_string(layer.Height) + " pixels, more than a layer can hold");
            PlanBlobs(i, layer, record.Places, doc, zlib, data.Size(), requests);
            // Added after planning, while the requests refer to the layer by the index it gets
            // here. The local reference stays usable because only the pointer moves, not the
            // layer.
            doc.Layers.push_back(std::move(record.Layer));
        }
    }
    doc.Preview = ReadPreview(root, path, data);

    // Blobs are independent: inflate them in parallel, then report the
    // first failure in file order.
    std::vector<std::vector<uint8_t>> contents(requests.size());
    std::vector<std::exception_ptr> failures(requests.size());
    // Each request writes only its own elements of the two vectors, which have their full length
    // beforehand, so no lock is needed. The layers are only read here and are filled on one thread
    // afterwards.
    ParallelFor(0, static_cast<int64_t>(requests.size()), [&](int64_t first, int64_t last) {
        for (auto k = static_cast<size_t>(first); k < static_cast<size_t>(last); ++k) {
            try {
                contents[k] = ReadBlob(requests[k], *doc.Layers[requests[k].layer], data, zlib);
            } catch (...) {
                // Kept for later instead of thrown, so the other blobs are still tried and the
                // error reported does not depend on which thread finished first.
                failures[k] = std::current_exception();
            }
        }
    });
    for (const auto& failure : failures)
        if (failure) std::rethrow_exception(failure);

    // Remembers which layers had a pixel blob, since an empty buffer alone would not tell a
    // missing blob from a layer with no area.
    std::vector<bool> hasPixels(doc.Layers.size(), false);
    for (size_t k = 0; k < requests.size(); ++k) {
        Layer& layer = *doc.Layers[requests[k].layer];
        std::vector<uint8_t>& bytes = contents[k];
        switch (requests[k].kind) {
            case BlobKind::Pixels:
                layer.Pixels = std::move(bytes);
                hasPixels[requests[k].layer] = true;
                break;
            case BlobKind::Mask: layer.Mask = std::move(bytes); break;
            case BlobKind::Heightmap: layer.Heightmap = std::move(bytes); break;
            case BlobKind::WetnessMap: layer.WetnessMap = std::move(bytes); break;
            case BlobKind::PlacedSource: layer.PlacedGraphicSource->Data = std::move(bytes); break;
            // Read with the pixels it belongs to; the layer's content
            // generation is not changed by anything below.
            case BlobKind::EffectShape:
                layer.EffectShape = Layer::EffectShapeAlpha{
                    std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), layer.ContentGeneration()};
                break;
            case BlobKind::ShapeStroke:
                // The share belongs to an existing stroke, so a blob for a layer whose record has
                // no stroke is dropped.
                if (layer.ShapeStroke) {
                    // Stored with the layer's present generation, as the effect shape is, to tie
                    // it to the pixels loaded with it.
                    layer.ShapeStroke->Share = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
                    layer.ShapeStroke->Generation = layer.ContentGeneration();
                }
                break;
        }
    }
    for (size_t i = 0; i < doc.Layers.size(); ++i)
        if (!hasPixels[i]) doc.Layers[i]->Pixels.assign(static_cast<size_t>(PixelBytes(*doc.Layers[i])), 0);
    return doc;
}

}  // namespace

NativeDocumentResult LoadNativeDocument(std::span<const uint8_t> file, const NativeCodecOptions& options) {
    // Passes at most the first twelve bytes but the full file size, so a shorter input reaches the
    // check as it is and is refused there.
    const uint32_t metaLength = MetadataLength(file.first(std::min(file.size(), HeaderBytes)), file.size());
    return LoadDocument(std::string_view(reinterpret_cast<const char*>(file.data()) + HeaderBytes, metaLength),
                        BytesSection(file.subspan(HeaderBytes + metaLength)), options);
}

NativeDocumentResult LoadNativeDocument(const std::filesystem::path& path, const NativeCodecOptions& options) {
    if (IsNullOrWhiteSpace(path.string())) throw ArgumentError("ZAMO path must not be null or whitespace.", "path");
    // The blobs are read from the file a piece at a time as they are
    // inflated: the document's pixels are all a load holds at its peak.
    const FileReader file(path);
    // A file shorter than the header gives a shorter buffer, which MetadataLength refuses as not
    // being a ZAMO file.
    std::vector<uint8_t> header(static_cast<size_t>(std::min<uint64_t>(file.Size(), HeaderBytes)));
    file.ReadAt(0, header);
    const uint32_t metaLength = MetadataLength(header, file.Size());
    // Allocated only after the length has been checked against the file's size, so a damaged
    // length cannot ask for more than the file holds.
    std::vector<uint8_t> metadata(metaLength);
    file.ReadAt(HeaderBytes, metadata);
    return LoadDocument(std::string_view(reinterpret_cast<const char*>(metadata.data()), metadata.size()),
                        FileSection(file, HeaderBytes + metaLength), options);
}

std::vector<uint8_t> Compress(std::span<const uint8_t> bytes) {
    const std::span<const uint8_t> inputs[] = {bytes};
    // Runs a batch of one and joins its parts into a single stream, the same form in which a blob
    // is stored in a file.
    return NativeBlobs::CompressAll(inputs).front().Joined();
}

// The caller must know the uncompressed size, as the layer code does from its own dimensions.
std::vector<uint8_t> Inflate(std::span<const uint8_t> stream, uint64_t expectedSize) {
    return NativeBlobs::Inflate(stream, expectedSize);
}

}  // namespace zamo::ZamoNativeCodec
