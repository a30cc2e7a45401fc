/*
 * Keeps one shared codec per exchange format in a single process-wide holder guarded by one mutex.
 * The public setters and getters only name a slot of that holder; the two templates do the
 * locking, the swap and the copy. PSD and KRA start filled, while SVG stays empty until a codec is
 * set, so asking for it before that throws.
 */
#include "io/ExchangeFormats.h"

#include <mutex>

#include "core/Errors.h"
#include "io/kra/KraExchange.h"
#include "io/psd/PsdExchange.h"

namespace zamo::ExchangeFormats {
namespace {

struct Installed {
    std::mutex Lock;
    // The built-in PSD and KRA codecs; tests may replace them.
    std::shared_ptr<const IPsdExchange> Psd = std::make_shared<psd::PsdExchange>();
    std::shared_ptr<const IKraExchange> Kra = std::make_shared<kra::KraExchange>();
    std::shared_ptr<const ISvgExchange> Svg;
};

// Built on the first call, which C++ makes thread-safe, so a codec can be set or fetched during
// static initialisation as well.
Installed& TheCodecs() {
    static Installed installed;
    return installed;
}

template <typename Codec>
void Set(std::shared_ptr<const Codec> Installed::*slot, std::shared_ptr<const Codec> codec) {
    Installed& codecs = TheCodecs();
    std::lock_guard lock(codecs.Lock);
    // The replaced codec loses this reference while the lock is held, so a codec's destructor must
    // not call back into these functions: the mutex is not recursive.
    codecs.*slot = std::move(codec);
}

template <typename Codec>
std::shared_ptr<const Codec> Get(std::shared_ptr<const Codec> Installed::*slot, const char* missing) {
    Installed& codecs = TheCodecs();
    std::shared_ptr<const Codec> codec;
    {
        std::lock_guard lock(codecs.Lock);
        // Copying under the lock takes a reference of its own, so a later Set cannot destroy the
        // codec under the caller.
        codec = codecs.*slot;
    }
    if (!codec) throw NotSupportedError(missing);
    return codec;
}

}  // namespace

void SetPsd(std::shared_ptr<const IPsdExchange> psd) { Set(&Installed::Psd, std::move(psd)); }
void SetKra(std::shared_ptr<const IKraExchange> kra) { Set(&Installed::Kra, std::move(kra)); }
void SetSvg(std::shared_ptr<const ISvgExchange> svg) { Set(&Installed::Svg, std::move(svg)); }

std::shared_ptr<const IPsdExchange> Psd() {
    return Get(&Installed::Psd, "PSD and PSB files are not available in this build.");
}
std::shared_ptr<const IKraExchange> Kra() { return Get(&Installed::Kra, "KRA files are not available in this build."); }
std::shared_ptr<const ISvgExchange> Svg() { return Get(&Installed::Svg, "SVG files are not available in this build."); }

}  // namespace zamo::ExchangeFormats
