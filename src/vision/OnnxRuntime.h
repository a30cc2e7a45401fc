#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zamo {

class OnnxSession;

// ONNX Runtime, loaded at run time from its shared library through the few
// entry points of its C interface that the local networks use. Nothing of
// the runtime is linked in: a machine without it simply has no local network.
class OnnxRuntime : public std::enable_shared_from_this<OnnxRuntime> {
public:
    // The library file: ZAMO_ORT_LIBRARY when set, else the first existing
    // of the program folder, its lib/ folder and (in builds from the source
    // tree) the copy scripts/install-deps unpacks.
    static std::filesystem::path DefaultLibraryPath();

    // Loads the library once per path and process; throws IoError with the
    // loader's text when the file cannot be loaded or is not the runtime.
    static std::shared_ptr<const OnnxRuntime> Load(const std::filesystem::path& library);

    std::string Version() const;

    // A session for the model file on the CPU, with full graph optimisation,
    // operators run one after another, and as many threads inside an
    // operator as the machine has. Throws IoError with the runtime's message.
    std::shared_ptr<OnnxSession> CreateSession(const std::filesystem::path& model, int32_t intraOpThreads) const;

    struct Api;
    OnnxRuntime(const Api* api, void* env, const char* (*versionString)())
        : api_(api), env_(env), versionString_(versionString) {}
    OnnxRuntime(const OnnxRuntime&) = delete;
    OnnxRuntime& operator=(const OnnxRuntime&) = delete;
    ~OnnxRuntime();

private:
    friend class OnnxSession;
    const Api* api_;
    void* env_;
    const char* (*versionString_)();
};

// One float tensor: its shape and its values in row-major order.
struct OnnxTensor {
    std::vector<int64_t> Shape;
    std::vector<float> Values;
};

// A loaded model. Holding it keeps the runtime loaded; a run in progress
// holds its own reference, so replacing a cached session never pulls the
// model from under it.
class OnnxSession {
public:
    // One declared input or output: its name, element type (1 = float) and
    // dimensions (-1 where the model leaves one open).
    struct Port {
        std::string Name;
        int32_t ElementType = 0;
        std::vector<int64_t> Shape;
    };

    OnnxSession(std::shared_ptr<const OnnxRuntime> runtime, void* session);
    OnnxSession(const OnnxSession&) = delete;
    OnnxSession& operator=(const OnnxSession&) = delete;
    ~OnnxSession();

    const std::vector<Port>& Inputs() const { return inputs_; }
    const std::vector<Port>& Outputs() const { return outputs_; }

    // Runs the model with float inputs, by name, and returns its first
    // output; throws IoError with the runtime's message, or when the first
    // output is not a float tensor.
    OnnxTensor Run(std::span<const std::string> names, std::span<OnnxTensor> inputs) const;

private:
    std::shared_ptr<const OnnxRuntime> runtime_;
    void* session_;
    std::vector<Port> inputs_, outputs_;
};

}  // namespace zamo
