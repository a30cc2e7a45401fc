#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "brush/BrushTip.h"
#include "brush/ITipSections.h"

namespace zamo {

// A tip's texture and dual-brush sections prepared once per stroke: the
// texture tile already passed through brightness, contrast and invert, and the
// coverage stamp of the second tip. Immutable after preparation; one instance
// may serve concurrent readers.
class TipSections final : public ITipSections {
public:
    // Texture levels 0..1, TileWidth x TileHeight, row-major; empty without
    // a texture.
    std::vector<float> TextureTile;
    int32_t TileWidth = 0;
    int32_t TileHeight = 0;
    float TextureScale = 1.0f;
    BrushMaskMode TextureMode = BrushMaskMode::Multiply;
    float TextureDepth = 1.0f;
    float DepthJitter = 0.0f;
    float DepthMinimum = 0.0f;
    // Draw a new depth for every dab.
    bool TextureEachTip = false;
    // Coverage of the dual tip, DualSide x DualSide; empty without one.
    std::vector<uint8_t> DualStamp;
    int32_t DualSide = 0;
    // The radius in dab pixels over which the stamp is laid.
    float DualRadius = 0.5f;
    BrushMaskMode DualMode = BrushMaskMode::Multiply;

    struct Tile {
        std::vector<float> Values;
        int32_t Width = 0;
        int32_t Height = 0;
    };

    struct DualTip {
        // Empty when the tip has no stamp.
        std::vector<uint8_t> Stamp;
        int32_t Side = 0;
        float Radius = 0.5f;
    };

    // Null without a tip, or when neither its texture nor its dual brush is
    // enabled and usable.
    static std::shared_ptr<const TipSections> Prepare(const BrushTip* tip);

    // The pattern's grey-level image / 255 when it is one and its size
    // matches its pixels, else the procedural tile.
    static Tile BuildTile(const BrushPattern& pattern);
    // A square grain tile of side clamp(ProceduralSize, 8, 512) from the seed.
    static Tile BuildProceduralTile(const BrushPattern& pattern);
    static DualTip BuildDualStamp(const DualBrushSettings& dual);
    // The stamp flattened vertically by roundness about its centre.
    static std::vector<uint8_t> SquashStampRows(std::span<const uint8_t> stamp, int32_t side, float roundness);

    // How a texture level b combines with coverage a at depth c.
    static float CombineTexture(BrushMaskMode mode, float a, float b, float c);
    // How another coverage b combines with coverage a at strength c.
    static float CombineMask(BrushMaskMode mode, float a, float b, float c);

    // The texture level at a pixel, 1 without a tile.
    float Sample(int32_t column, int32_t row) const;
    // The tile value at a tile position, wrapped into the tile.
    float TexelAt(float u, float v) const;
    // The dual tip's coverage at an offset from the dab centre.
    float DualCoverageAt(float dx, float dy) const;

    // One draw per dab when the depth varies per tip.
    float NextTextureDepth() const override;
    float Modulate(int32_t column, int32_t row, float coverage, float dx, float dy, float depth) const override;

private:
    float TileValue(int64_t column, int64_t row) const;
};

}  // namespace zamo
