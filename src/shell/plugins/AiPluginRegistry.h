#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/Json.h"

namespace zamo {

// What an AI pixel plugin is asked to do: a prompt over a straight RGBA
// image, rows top to bottom. Equal when the texts and sizes are and both
// share the one pixel buffer. Cancel asks a running call to stop (a plugin
// in a helper process is ended); it plays no part in the equality.
struct AiPluginRequest {
    std::string Prompt;
    std::shared_ptr<const std::vector<uint8_t>> Rgba;
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::optional<JsonValue> Parameters;
    std::stop_token Cancel = {};

    friend bool operator==(const AiPluginRequest& a, const AiPluginRequest& b) {
        return a.Prompt == b.Prompt && a.Rgba == b.Rgba && a.Width == b.Width && a.Height == b.Height &&
               a.Parameters == b.Parameters;
    }
};

// An AI pixel action: a new image for the request's, or none for no change.
class IAiPlugin {
public:
    virtual ~IAiPlugin() = default;
    virtual std::string Id() const = 0;
    virtual std::string Label() const = 0;
    virtual std::optional<std::vector<uint8_t>> Run(const AiPluginRequest& request) = 0;
};

// The process-wide table of AI plugins, in registration order, guarded by
// one lock that is never held while a plugin runs.
namespace AiPluginRegistry {

// False for none, a blank id and a taken one (the first stays).
bool Register(std::shared_ptr<IAiPlugin> plugin);
std::vector<std::shared_ptr<IAiPlugin>> Plugins();
void Clear();
// Runs the plugin: none for an id not registered or when the plugin makes
// no change. A ZamoException from the plugin and the cancel's
// OperationCanceledError pass unchanged, another
// failure becomes "AI plugin '<id>' failed: <message>", and a result whose
// length is not width x height x 4 fails with "AI plugin '<id>' returned <n>
// bytes; expected <m>.".
std::optional<std::vector<uint8_t>> TryRun(const std::string& id, const AiPluginRequest& request);

}  // namespace AiPluginRegistry

}  // namespace zamo
