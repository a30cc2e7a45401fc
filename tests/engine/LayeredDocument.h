#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"

namespace zamo::test {

// What an edit's undo and redo must give back: the canvas, the composite and
// every layer's pixels, place, look and kind.
struct SeenDocument {
    int32_t Width = 0, Height = 0;
    std::vector<uint8_t> Composite;
    struct Row {
        uint64_t Id;
        std::string Name;
        std::vector<uint8_t> Pixels;
        uint32_t W, H;
        float X, Y, Opacity;
        BlendMode Blend;
        bool Visible, Masked, Clipped;
        // What the layer is: its type, what its data holds, a placed source.
        LayerType Type;
        size_t Data;
        bool Placed;
        friend bool operator==(const Row&, const Row&) = default;
    };
    std::vector<Row> Layers;
    friend bool operator==(const SeenDocument&, const SeenDocument&) = default;

    static SeenDocument Of(Engine& e) {
        SeenDocument seen{e.GetDocument().Width, e.GetDocument().Height, e.Rendering().GetCompositePixels(), {}};
        for (const auto& l : e.GetDocument().Layers)
            seen.Layers.push_back({l->Id, l->Name, l->Pixels, l->Width, l->Height, l->OffsetX, l->OffsetY, l->Opacity,
                                   l->BlendMode, l->Visible, l->Mask.has_value(), l->ClippingMask, l->Type,
                                   l->Data.index(), l->PlacedGraphicPlacement.has_value()});
        return seen;
    }
};

// The layers of a small document as a session makes them: a painted
// background, a layer of one shape drawn over it and a painted layer on top.
struct LayeredDocument {
    uint64_t Background = 0, Shapes = 0, Paint = 0;

    static LayeredDocument Make(Engine& e) {
        LayeredDocument made;
        Layer& background = *EngineTestAccess::Doc(e).Layers[0];
        for (size_t i = 0; i < background.Pixels.size(); ++i)
            background.Pixels[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>((i * 2654435761u) >> 11);
        background.MarkContentChanged();
        made.Background = background.Id;
        RectShape rect;
        rect.X1 = 6, rect.Y1 = 5, rect.X2 = 30, rect.Y2 = 22;
        rect.Stroke = 3;
        rect.Color = {0, 0, 255, 255};
        rect.FillColor = {255, 0, 0, 200};
        e.Vectors().AddVectorShape(rect);
        made.Shapes = e.LayerList().ActiveLayerId();
        made.Paint = e.LayerList().AddLayer("Paint");
        Layer& paint = *EngineTestAccess::Doc(e).GetLayerByIdMut(made.Paint);
        for (int32_t y = 30; y < 44; ++y)
            for (int32_t x = 36; x < 60; ++x) paint.SetPixel(x, y, {20, 200, 40, 255});
        paint.MarkContentChanged();
        e.LayerList().SetActiveLayer(made.Background);
        return made;
    }

    // A text (14 px, black, anchored at (38, y)) over the layers, accepted
    // as its own layer: the layer's id.
    static uint64_t AddText(Engine& e, std::string words = "Move me", float y = 30) {
        TextData typed;
        typed.Text = std::move(words);
        typed.Size = 14;
        typed.Color = {0, 0, 0, 255};
        typed.X = 38, typed.Y = y;
        const uint64_t text = e.Text().CreateTextPreview(typed);
        e.Text().AcceptTextEdit(text, false, {});
        return text;
    }
};

}  // namespace zamo::test
