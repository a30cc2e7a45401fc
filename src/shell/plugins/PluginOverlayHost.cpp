/*
 * Keeps the registered overlay plugins in one list behind one mutex and draws them over a canvas.
 * DrawAll works on the snapshot that Overlays takes, so the lock is free during a draw and a
 * plugin may register or unregister overlays meanwhile. After a draw it locks again and looks the
 * plugin up afresh to update its failure count. The colour and coordinate checks at the end keep
 * no state.
 */
#include "shell/plugins/PluginOverlayHost.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/Unicode.h"

namespace zamo {

namespace {

struct Entry {
    std::shared_ptr<IOverlayPlugin> Plugin;
    int Failures = 0;
};

std::mutex& Gate() {
    static std::mutex gate;
    return gate;
}

std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

}  // namespace

namespace PluginOverlayHost {

bool Register(std::shared_ptr<IOverlayPlugin> plugin) {
    if (!plugin) return false;
    const std::string id = plugin->Id();
    if (IsNullOrWhiteSpace(id)) return false;
    std::lock_guard lock(Gate());
    // Id() runs under the lock here, so an implementation must not call back into this host. The
    // same object is refused even if its id has changed since.
    for (const Entry& e : Entries())
        if (e.Plugin == plugin || e.Plugin->Id() == id) return false;
    Entries().push_back({std::move(plugin), 0});
    return true;
}

bool Unregister(const std::string& id) {
    std::lock_guard lock(Gate());
    return std::erase_if(Entries(), [&](const Entry& e) { return e.Plugin->Id() == id; }) > 0;
}

std::vector<std::shared_ptr<IOverlayPlugin>> Overlays() {
    std::lock_guard lock(Gate());
    std::vector<std::shared_ptr<IOverlayPlugin>> list;
    for (const Entry& e : Entries()) list.push_back(e.Plugin);
    return list;
}

std::vector<OverlayFailure> DrawAll(OverlayContext& context) {
    std::vector<OverlayFailure> failures;
    for (const std::shared_ptr<IOverlayPlugin>& plugin : Overlays()) {
        std::string message;
        bool failed = false;
        try {
            plugin->Draw(context);
        } catch (const std::exception& e) {
            failed = true;
            message = e.what();
        } catch (...) {
            failed = true;
            message = "unknown error";
        }
        std::lock_guard lock(Gate());
        auto it = std::find_if(Entries().begin(), Entries().end(), [&](const Entry& e) { return e.Plugin == plugin; });
        // Unregistered while it was drawing: a failure, if it had one, is dropped without a
        // report.
        if (it == Entries().end()) continue;
        if (!failed) {
            it->Failures = 0;
            continue;
        }
        // One failure, a success and three more failures count 1, 0, 1, 2, 3, and only the last
        // one disables.
        const bool disable = ++it->Failures >= FailuresBeforeDisabling;
        std::string id;
        try {
            id = plugin->Id();
        } catch (...) {}
        if (disable) Entries().erase(it);
        failures.push_back({std::move(id), std::move(message), disable});
    }
    return failures;
}

void Clear() {
    std::lock_guard lock(Gate());
    Entries().clear();
}

}  // namespace PluginOverlayHost

namespace OverlayCanvasChecks {

std::array<uint8_t, 4> Rgba(std::span<const uint8_t> color) {
    if (color.size() < 3) throw OverlayDrawError("An overlay colour needs at least three bytes.");
    return {color[0], color[1], color[2], color.size() > 3 ? color[3] : uint8_t{255}};
}

double Coordinate(double value) {
    // NaN compares false with any limit, so the finite test has to catch it; 16777216 itself
    // passes.
    if (!std::isfinite(value) || std::abs(value) > 16777216.0)
        throw OverlayDrawError("An overlay coordinate is out of bounds.");
    return value;
}

}  // namespace OverlayCanvasChecks

}  // namespace zamo
