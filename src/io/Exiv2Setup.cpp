#include "io/Exiv2Setup.h"

#include <exiv2/exiv2.hpp>
#include <mutex>

namespace zamo {
namespace {

// The XMP toolkit inside exiv2 is safe for several threads only behind the
// lock it is given when it is set up.
void LockXmp(void* mutex, bool lock) {
    if (lock)
        static_cast<std::mutex*>(mutex)->lock();
    else
        static_cast<std::mutex*>(mutex)->unlock();
}

}  // namespace

void InitialiseExiv2() {
    static std::mutex xmpMutex;
    static const bool initialised = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        return Exiv2::XmpParser::initialize(LockXmp, &xmpMutex);
    }();
    (void)initialised;
}

}  // namespace zamo
