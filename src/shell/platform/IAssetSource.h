#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zamo {

// Assets shipped with the program (locale tables, icons), by address such as
// "avares://Zamo.App/Assets/Locales/en.json".
class IAssetSource {
public:
    virtual ~IAssetSource() = default;
    // The asset's bytes; none when there is no asset at the address. Throws
    // when the asset exists but cannot be read.
    virtual std::optional<std::string> Read(std::string_view address) const = 0;
};

}  // namespace zamo
