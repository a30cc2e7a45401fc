#pragma once

#include <string_view>

// Krita draws some effects of a given size as this system draws them at
// another: it blurs a drop or inner shadow and an outer glow less (one it
// draws at 9 pixels falls off as one drawn here at 6, at 30 as one at 20; up
// to 3 pixels the two agree), an inner glow too (one it draws at 7.5 pixels
// falls off as one drawn here at 6, at 16.3 as one at 11.75, at 28 as one at
// 20; it draws every inner glow softly, whatever its technique), a satin too
// (one it draws at 10 pixels falls off as one drawn here at 7.5, at 35 as one
// at 26) and draws a stroke a pixel narrower. A Krita file's effect is read
// at the size drawn here; the glows drawn as Krita draws them take Krita's
// own size back from it.
namespace zamo::KritaEffectSizes {

// The size Krita must be given to draw an effect of this kind and size as
// it is drawn here; the size itself for the kinds it draws alike.
float AsKritaDraws(std::string_view kind, float size);
// The size that draws here as Krita draws an effect of the given size.
float AsDrawnHere(std::string_view kind, float kritaSize);

}  // namespace zamo::KritaEffectSizes
