#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "shell/mvvm/BindingRegistry.h"

namespace zamo {

// The values a view model last announced, by name. Values that are read
// again after every change of the document (what a command may do, the
// chosen layer's readouts) are announced only when they moved: each notice
// has every panel that follows the editor's names re-read its controls, and
// a key typed into a text changes none of them.
class AnnouncedValues {
public:
    // True, and the value kept, when it differs from the one last announced
    // under the name or none was.
    bool Changed(std::string_view name, const BindingValue& value) {
        const auto found = values_.find(name);
        if (found == values_.end()) {
            values_.emplace(std::string(name), value);
            return true;
        }
        if (found->second == value) return false;
        found->second = value;
        return true;
    }

private:
    std::map<std::string, BindingValue, std::less<>> values_;
};

}  // namespace zamo
