#include "io/kra/KraLayerStyles.h"

#include <cstring>

#include "core/Unicode.h"
#include "io/psd/PsdEffectReader.h"

namespace zamo::kra::KraEffectReader {

using namespace psd;

namespace {

std::string StyleUuid(const DescriptorStructure& identity) {
    const auto* text = identity.Get<std::string>("Idnt");
    if (!text) return {};
    std::string_view s = Trim(*text);
    while (!s.empty() && s.front() == '\0') s.remove_prefix(1);
    while (!s.empty() && s.back() == '\0') s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

KraAslLibrary ReadAslStyles(std::span<const uint8_t> data) {
    const uint64_t size = data.size();
    if (size < 14) throw LayerEffectParseError("ASL data too short");
    if (std::memcmp(data.data() + 2, "8BSL", 4) != 0) throw LayerEffectParseError("Invalid ASL signature");
    const uint64_t countAt = 12 + uint64_t{DescriptorAccessors::ReadU32(data, 8)};
    if (countAt > size || size - countAt < 4) throw LayerEffectParseError("ASL truncated before numStyles");
    const uint32_t count = DescriptorAccessors::ReadU32(data, countAt);
    KraAslLibrary library;
    uint64_t start = countAt + 4;
    uint32_t read = 0;
    for (; read < count && start <= size && size - start >= 8; ++read) {
        const uint64_t end = start + 4 + uint64_t{DescriptorAccessors::ReadU32(data, start)};
        // A record longer than the data is read as far as the data goes.
        if (end > size) library.Damaged = true;
        const std::span<const uint8_t> record = data.first(static_cast<size_t>(std::min(end, size)));
        std::string uuid;
        std::vector<std::shared_ptr<LayerEffect>> effects;
        uint64_t at = start + 4;
        for (int part = 0; part < 2; ++part) {
            if (at > record.size() || record.size() - at < 8) {
                library.Damaged = true;
                break;
            }
            SliceCursor cursor(record, static_cast<uint32_t>(at + 4));
            DescriptorStructure d;
            try {
                d = PsdDescriptorParser::ReadDescriptorBody(cursor, {true, true});
            } catch (const std::exception&) {
                library.Damaged = true;
                break;
            }
            if (d.Truncated) library.Damaged = true;
            if (part == 0)
                uuid = StyleUuid(d);
            else
                EffectWalker::CollectEffects(EffectFamily::Kra, d, effects);
            at = cursor.Position();
        }
        if (!effects.empty()) library.Styles.push_back({std::move(uuid), std::move(effects)});
        start = end;
    }
    // Fewer records than the count promised: the file was cut short.
    if (read < count) library.Damaged = true;
    return library;
}

std::vector<KraAslStyleEntry> ParseAslStyles(std::span<const uint8_t> data) { return ReadAslStyles(data).Styles; }

}  // namespace zamo::kra::KraEffectReader
