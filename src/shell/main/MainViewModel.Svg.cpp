/*
 * Builds the shared empty list on first call and keeps it.
 */
#include "shell/main/MainViewModel.Svg.h"

namespace zamo {

const SharedStringList& EmptyStringList() {
    static const SharedStringList empty = std::make_shared<const std::vector<std::string>>();
    return empty;
}

}  // namespace zamo
