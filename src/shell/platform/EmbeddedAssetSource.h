#pragma once

#include <span>
#include <string_view>

#include "shell/platform/IAssetSource.h"

namespace zamo {

// One file compiled into the library (see zamo_embed_files).
struct EmbeddedFile {
    std::string_view Path;  // relative to the Assets folder, "Locales/en.json"
    std::span<const unsigned char> Bytes;
};

// The files of src/shell/Assets.
std::span<const EmbeddedFile> ShellEmbeddedFiles();

// The shell's own assets under the addresses "avares://Zamo.App/Assets/" +
// path.
class EmbeddedAssetSource final : public IAssetSource {
public:
    static constexpr std::string_view AddressPrefix = "avares://Zamo.App/Assets/";

    static const EmbeddedAssetSource& Instance();
    std::optional<std::string> Read(std::string_view address) const override;
};

}  // namespace zamo
