#pragma once

#include <memory>
#include <tuple>

namespace zamo {

class EngineService;

// Tells a panel when to rebuild its rows: the active document is another one
// than last time, or the parts of it the panel shows have changed. Edits that
// leave those parts alone (a stroke, a layer rename) ask for nothing, so the
// panel's selection survives them. It starts as no document with default
// parts, so a start without documents keeps the panel as it was made.
template <typename... Parts>
class ActiveDocumentFollower {
public:
    // Remembers the document and a copy of its parts when either changed.
    bool Changed(const std::shared_ptr<EngineService>& document, const Parts&... parts) {
        const bool same = hadDocument_ == (document != nullptr) && document_.lock() == document;
        if (same && parts_ == std::tie(parts...)) return false;
        hadDocument_ = document != nullptr;
        document_ = document;
        parts_ = std::tuple<Parts...>(parts...);
        return true;
    }

private:
    // A closed document reads as none; this tells it from no document at all.
    bool hadDocument_ = false;
    // Not an owner: a closed document is another one even at the same address.
    std::weak_ptr<EngineService> document_;
    std::tuple<Parts...> parts_;
};

}  // namespace zamo
