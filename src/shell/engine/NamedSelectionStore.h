#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zamo {

// Selections saved under a name for the life of one open document (they are
// not stored in its file). Names are trimmed of surrounding white space and
// compared ordinally, so "Sky" and "sky" are two selections; each mask is a
// private copy.
class NamedSelectionStore {
public:
    // False for a blank name; replaces an earlier mask of the name.
    bool Save(std::string_view name, const std::vector<uint8_t>& mask);
    // The mask saved under the trimmed name, or null.
    const std::vector<uint8_t>* Find(std::string_view name) const;
    // The names in ordinal order (upper-case letters before lower-case ones).
    std::vector<std::string> Names() const;

    static std::string_view Trim(std::string_view name);

private:
    std::map<std::string, std::vector<uint8_t>, std::less<>> masks_;
};

}  // namespace zamo
