#pragma once

#include <memory>

#include "io/ExchangeFormats.h"
#include "io/IoPluginRegistry.h"

namespace zamo {

// The codecs an engine opens, saves and encodes documents with beyond the
// built-in ones: the layered exchange formats and the format plugins. Handed
// in by the engine's owner like the compositor's services; an empty member
// stands for the process-wide default (ExchangeFormats, IoPluginRegistry).
struct FormatServices {
    std::shared_ptr<const IPsdExchange> PsdCodec;
    std::shared_ptr<const IKraExchange> KraCodec;
    std::shared_ptr<const ISvgExchange> SvgCodec;
    std::shared_ptr<const IFormatPlugins> FormatPlugins;

    // The codec to use; without one given or installed, NotSupportedError
    // with the format's "not available in this build" message.
    std::shared_ptr<const IPsdExchange> Psd() const { return PsdCodec ? PsdCodec : ExchangeFormats::Psd(); }
    std::shared_ptr<const IKraExchange> Kra() const { return KraCodec ? KraCodec : ExchangeFormats::Kra(); }
    std::shared_ptr<const ISvgExchange> Svg() const { return SvgCodec ? SvgCodec : ExchangeFormats::Svg(); }
    const IFormatPlugins& Plugins() const { return FormatPlugins ? *FormatPlugins : IoPluginRegistry::Plugins(); }
};

}  // namespace zamo
