/*
 * Carries a shape layer's vector mask, shape blocks and content signature between
 * Layer::PsdRoundTrip and the "psd_shape" record. WritePsdShape first checks that the payload
 * describes a whole shape and only then emits the key, so a refused layer adds nothing to the
 * enclosing object. ReadPsdShape builds a new payload and hands it to the layer at the end. Both
 * rely on IsShapeBlock: writing leaves other blocks out, while reading fails on them.
 */
#include "io/native/PsdShapeJson.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

namespace zamo::NativeJson {
namespace {

// The blocks that make a shape of a PSD layer: its fill content, the vector
// mask it keeps under its second key, its origination and its stroke.
bool IsShapeBlock(std::string_view key) { return key == "vscg" || key == "vsms" || key == "vogk" || key == "vstk"; }

// Tests for the key alone: a block with empty data counts as present.
bool HasBlock(const PsdRoundTripPayload& p, std::string_view key) {
    return std::any_of(p.UnknownBlocks.begin(), p.UnknownBlocks.end(),
                       [&](const PsdRawTaggedBlock& b) { return b.Key == key; });
}

}  // namespace

void WritePsdShape(JsonWriter& w, const Layer& layer) {
    if (!layer.PsdRoundTrip) return;
    const PsdRoundTripPayload& p = *layer.PsdRoundTrip;
    // The mask may come from either place, so an empty VectorMask does not stop the record when a
    // "vsms" block is there.
    const bool hasMask = (p.VectorMask && !p.VectorMask->empty()) || HasBlock(p, "vsms");
    if (!p.ContentSignature || p.UnmaskedAlpha || !HasBlock(p, "vscg") || !hasMask) return;
    w.Key("psd_shape").StartObject();
    // Written as text because a reader that holds JSON numbers as doubles would lose digits of a
    // 64-bit value above 2^53.
    w.Key("content_signature").String(std::to_string(*p.ContentSignature));
    if (p.VectorMask) {
        w.Key("vector_mask");
        WriteBase64(w, *p.VectorMask);
    }
    w.Key("blocks").StartArray();
    for (const PsdRawTaggedBlock& b : p.UnknownBlocks) {
        if (!IsShapeBlock(b.Key)) continue;
        w.StartObject().Key("key").String(b.Key).Key("data");
        WriteBase64(w, b.Data);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

void ReadPsdShape(const JsonValue& v, const JsonPath& path, Layer& layer) {
    if (!v.IsObject()) path.Fail(v, "Expected an object for a PSD shape");
    // Filled aside and moved into the layer last, so a failure on the way leaves the layer's old
    // payload in place. On success that payload is replaced whole, not merged.
    PsdRoundTripPayload p;
    const JsonValue* signature = v.FindLast("content_signature");
    const JsonPath signaturePath = path.Member("content_signature");
    if (!signature || !signature->IsString()) path.Fail(v, "Expected the shape's content signature as a string");
    const std::string& digits = signature->GetString();
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be a number that fits 64 bits: "12a" stops at the "a", short of the end,
    // and "18446744073709551616" is out of range.
    if (error != std::errc{} || end != digits.data() + digits.size() || digits.empty())
        signaturePath.Fail(*signature, "Expected a decimal number for the content signature");
    p.ContentSignature = value;
    if (const JsonValue* mask = v.FindLast("vector_mask"))
        if (std::optional<std::vector<uint8_t>> bytes = ReadBase64(*mask, path.Member("vector_mask")))
            p.VectorMask = std::move(*bytes);
    if (const JsonValue* blocks = v.FindLast("blocks"))
        ForEachItem(*blocks, path.Member("blocks"), [&](const JsonValue& item, const JsonPath& itemPath) {
            if (!item.IsObject()) itemPath.Fail(item, "Expected an object for a PSD block");
            const JsonValue* key = item.FindLast("key");
            const JsonValue* data = item.FindLast("data");
            std::optional<std::string> name = key ? ReadString(*key, itemPath.Member("key")) : std::nullopt;
            // Only the blocks a shape is made of are taken, as they were written.
            if (!name || !IsShapeBlock(*name)) itemPath.Fail(item, "Expected the key of a shape's block");
            std::optional<std::vector<uint8_t>> bytes =
                data ? ReadBase64(*data, itemPath.Member("data")) : std::nullopt;
            // A block without data is kept with empty data, and repeated keys stay separate
            // entries in file order.
            p.UnknownBlocks.push_back({std::move(*name), bytes ? std::move(*bytes) : std::vector<uint8_t>{}});
        });
    layer.PsdRoundTrip = std::move(p);
}

}  // namespace zamo::NativeJson
