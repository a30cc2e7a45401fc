/*
 * Finds an asset compiled into the program by stripping the address prefix and scanning for an
 * exactly equal path; another prefix or an unknown path gives none.
 */
#include "shell/platform/EmbeddedAssetSource.h"

namespace zamo {

const EmbeddedAssetSource& EmbeddedAssetSource::Instance() {
    static const EmbeddedAssetSource instance;
    return instance;
}

std::optional<std::string> EmbeddedAssetSource::Read(std::string_view address) const {
    if (!address.starts_with(AddressPrefix)) return std::nullopt;
    address.remove_prefix(AddressPrefix.size());
    for (const EmbeddedFile& file : ShellEmbeddedFiles())
        if (file.Path == address) return std::string(file.Bytes.begin(), file.Bytes.end());
    return std::nullopt;
}

}  // namespace zamo
