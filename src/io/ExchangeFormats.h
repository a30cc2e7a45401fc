#pragma once

#include <memory>

#include "io/kra/IKraExchange.h"
#include "io/psd/IPsdExchange.h"
#include "io/svg/ISvgExchange.h"

// The process-wide codecs of the layered exchange formats (PSD and PSB, KRA,
// SVG), whose code is built apart from the I/O core. Until one is installed,
// asking for it fails with NotSupportedError, so every open, save or encode
// in that format reports the format as not available and changes nothing.
// Safe to use from any thread; a codec handed out stays alive while its
// caller holds it, even when it is replaced meanwhile.
namespace zamo::ExchangeFormats {

// Installs a codec; null removes it.
void SetPsd(std::shared_ptr<const IPsdExchange> psd);
void SetKra(std::shared_ptr<const IKraExchange> kra);
void SetSvg(std::shared_ptr<const ISvgExchange> svg);

// The installed codec. Without one: "PSD and PSB files are not available in
// this build.", "KRA files are not available in this build." and "SVG files
// are not available in this build.".
std::shared_ptr<const IPsdExchange> Psd();
std::shared_ptr<const IKraExchange> Kra();
std::shared_ptr<const ISvgExchange> Svg();

}  // namespace zamo::ExchangeFormats
