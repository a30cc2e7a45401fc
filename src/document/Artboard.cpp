/*
 * Builds an artboard from a name and size, leaving position and id to the member defaults.
 */
#include "document/Artboard.h"

#include <utility>

namespace zamo {

Artboard Artboard::CreateDefault(std::string name, int32_t width, int32_t height) {
    Artboard artboard;
    artboard.Name = std::move(name);
    artboard.Width = width;
    artboard.Height = height;
    return artboard;
}

}  // namespace zamo
