/*
 * Opens the ONNX Runtime library at run time and calls it through numbered slots of its C function
 * table. Load gives one shared runtime per path, CreateSession turns a model file into an
 * OnnxSession, and Run feeds that session float tensors and copies out its first output. Failed
 * calls come back as a status object, which Check turns into an IoError, while Owned releases
 * temporary runtime objects when such an exception passes through. A session holds a reference to
 * its runtime, so the environment outlives the sessions made from it.
 */
#include "vision/OnnxRuntime.h"

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "core/Errors.h"
#include "vision/ProgramFolder.h"

namespace zamo {

namespace {

// The version of the runtime's function table asked for: old enough that
// every runtime of the last years serves it, and every slot used below has
// kept its place since the table's first version.
constexpr uint32_t ApiVersion = 17;

// Positions of the used entry points in the runtime's function table.
enum Slot : size_t {
    // The values count pointers from the start of the table, not bytes. A wrong number still
    // compiles and calls a different function, so each must agree with the signature given to At
    // where it is used.
    GetErrorMessage = 2,
    CreateEnv = 3,
    CreateSession = 7,
    Run = 9,
    CreateSessionOptions = 10,
    SetSessionExecutionMode = 13,
    SetSessionGraphOptimizationLevel = 23,
    SetIntraOpNumThreads = 24,
    SessionGetInputCount = 30,
    SessionGetOutputCount = 31,
    SessionGetInputTypeInfo = 33,
    SessionGetOutputTypeInfo = 34,
    SessionGetInputName = 36,
    SessionGetOutputName = 37,
    CreateTensorWithDataAsOrtValue = 49,
    GetTensorMutableData = 51,
    CastTypeInfoToTensorInfo = 55,
    GetTensorElementType = 60,
    GetDimensionsCount = 61,
    GetDimensions = 62,
    GetTensorTypeAndShape = 65,
    CreateCpuMemoryInfo = 69,
    AllocatorFree = 76,
    GetAllocatorWithDefaultOptions = 78,
    ReleaseEnv = 92,
    ReleaseStatus = 93,
    ReleaseMemoryInfo = 94,
    ReleaseSession = 95,
    ReleaseValue = 96,
    ReleaseTypeInfo = 98,
    ReleaseTensorTypeAndShapeInfo = 99,
    ReleaseSessionOptions = 100,
};

constexpr int LoggingWarning = 2;
constexpr int GraphOptimizationAll = 99;
constexpr int ExecutionSequential = 0;
constexpr int ArenaAllocator = 1;
constexpr int MemTypeDefault = 0;
constexpr int ElementFloat = 1;

using Status = void*;

// Read directly from the library's memory, so the order of these two pointers is part of the
// binary interface.
struct ApiBase {
    const void* (*GetApi)(uint32_t version);
    const char* (*GetVersionString)();
};

}  // namespace

// The runtime's function table, read as the array of pointers it is.
struct OnnxRuntime::Api {
    // Declared with one element but laid over the runtime's longer table; objects of this type are
    // never created here, only pointed to.
    void* Slots[1];

    template <typename Fn>
    Fn* At(Slot slot) const {
        // Nothing checks that Fn matches the slot. The caller states the signature at every call,
        // and a wrong one is undefined behaviour.
        return reinterpret_cast<Fn*>(Slots[slot]);
    }

    // Throws the status's message (and frees it) when the call failed.
    void Check(Status status) const {
        if (!status) return;
        // The text belongs to the status, so it is copied into a string before the status is
        // released. A null status means success.
        std::string message = At<const char*(Status)>(GetErrorMessage)(status);
        At<void(Status)>(ReleaseStatus)(status);
        throw IoError(message);
    }
};

namespace {

using Api = OnnxRuntime::Api;

// Releases one runtime object of the given kind when it goes out of scope.
template <Slot Release>
struct Owned {
    const Api* api;
    // Filled by passing &ptr as the out parameter of a create call. If that call fails and leaves
    // it null, nothing is released.
    void* ptr = nullptr;
    Owned(const Api* a) : api(a) {}
    // Two copies would release the same object twice. Declaring this also removes the implicit
    // move, so a vector can hold these only through pointers, as Run does.
    Owned(const Owned&) = delete;
    ~Owned() {
        if (ptr) api->At<void(void*)>(Release)(ptr);
    }
};

// Reads the names, types and shapes of either side of the model; the input and output entry points
// share their signatures, so the flag only picks the slot.
std::vector<OnnxSession::Port> ReadPorts(const Api* api, void* session, bool inputs) {
    size_t count = 0;
    api->Check(api->At<Status(void*, size_t*)>(inputs ? SessionGetInputCount : SessionGetOutputCount)(session, &count));
    void* allocator = nullptr;
    api->Check(api->At<Status(void**)>(GetAllocatorWithDefaultOptions)(&allocator));
    std::vector<OnnxSession::Port> ports(count);
    for (size_t i = 0; i < count; ++i) {
        char* name = nullptr;
        api->Check(api->At<Status(void*, size_t, void*, char**)>(inputs ? SessionGetInputName : SessionGetOutputName)(
            session, i, allocator, &name));
        ports[i].Name = name;
        // The runtime allocated the name with this allocator, so it must be freed through it,
        // after the copy into the port.
        api->Check(api->At<Status(void*, void*)>(AllocatorFree)(allocator, name));
        Owned<ReleaseTypeInfo> type(api);
        api->Check(api->At<Status(void*, size_t, void**)>(inputs ? SessionGetInputTypeInfo : SessionGetOutputTypeInfo)(
            session, i, &type.ptr));
        // Points into the type info held by type, so it is not released on its own and must not be
        // used after this iteration.
        const void* tensor = nullptr;
        api->Check(api->At<Status(const void*, const void**)>(CastTypeInfoToTensorInfo)(type.ptr, &tensor));
        if (!tensor) continue;  // not a tensor: element type stays 0
        api->Check(api->At<Status(const void*, int*)>(GetTensorElementType)(tensor, &ports[i].ElementType));
        // The rank is asked for first because GetDimensions writes into a buffer that the caller
        // has sized. A rank of 0 is a scalar and leaves Shape empty.
        size_t rank = 0;
        api->Check(api->At<Status(const void*, size_t*)>(GetDimensionsCount)(tensor, &rank));
        ports[i].Shape.resize(rank);
        api->Check(api->At<Status(const void*, int64_t*, size_t)>(GetDimensions)(tensor, ports[i].Shape.data(), rank));
    }
    return ports;
}

}  // namespace

std::filesystem::path OnnxRuntime::DefaultLibraryPath() {
    // An empty variable counts as unset. A configured path is returned without checking that it
    // exists, so a wrong one makes Load fail rather than fall back to another copy.
    if (const char* configured = std::getenv("ZAMO_ORT_LIBRARY"); configured && *configured) return configured;
    const std::filesystem::path folder = ProgramFolder();
    std::vector<std::filesystem::path> candidates{folder / "libonnxruntime.so.1", folder / "lib/libonnxruntime.so.1"};
#ifdef ZAMO_SOURCE_TREE
    candidates.push_back(std::filesystem::path(ZAMO_SOURCE_TREE) / "third_party/onnxruntime/lib/libonnxruntime.so.1");
#endif
    std::error_code ec;
    for (const auto& candidate : candidates)
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    // With no candidate present, the first is still returned, so that Load reports an error about
    // a concrete path.
    return candidates.front();
}

std::shared_ptr<const OnnxRuntime> OnnxRuntime::Load(const std::filesystem::path& library) {
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<const OnnxRuntime>> loaded;
    // Held during the whole load, so two threads asking for the same path get one runtime. A
    // failed load is not recorded, and the next call tries again.
    const std::lock_guard guard(lock);
    if (auto found = loaded.find(library.string()); found != loaded.end()) return found->second;
    // The library stays loaded for the rest of the process: sessions and
    // the runtime's own threads may outlive any one caller.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        throw IoError(why ? why : "ONNX Runtime could not be loaded: " + library.string());
    }
    auto* base = reinterpret_cast<const ApiBase* (*)(void)>(dlsym(handle, "OrtGetApiBase"));
    if (!base) throw IoError(library.string() + " is not ONNX Runtime (OrtGetApiBase missing).");
    const ApiBase* apiBase = base();
    // GetApi answers null when the library does not support the requested version.
    const auto* api = apiBase ? static_cast<const Api*>(apiBase->GetApi(ApiVersion)) : nullptr;
    if (!api) throw IoError("ONNX Runtime at " + library.string() + " does not offer the API version needed.");
    void* env = nullptr;
    api->Check(api->At<Status(int, const char*, void**)>(CreateEnv)(LoggingWarning, "zamo", &env));
    // Must be owned by a shared_ptr, because CreateSession calls shared_from_this. The map keeps
    // one reference as well.
    auto runtime = std::make_shared<OnnxRuntime>(api, env, apiBase->GetVersionString);
    loaded.emplace(library.string(), runtime);
    return runtime;
}

OnnxRuntime::~OnnxRuntime() {
    // Reached only when no session refers to the runtime any more. The library is not unloaded, so
    // the table can still be called.
    if (env_) api_->At<void(void*)>(ReleaseEnv)(env_);
}

std::string OnnxRuntime::Version() const { return versionString_ ? versionString_() : std::string(); }

std::shared_ptr<OnnxSession> OnnxRuntime::CreateSession(const std::filesystem::path& model,
                                                        int32_t intraOpThreads) const {
    // The options are needed only until the session exists, and are released on return or when one
    // of the checks throws.
    Owned<ReleaseSessionOptions> options(api_);
    api_->Check(api_->At<Status(void**)>(CreateSessionOptions)(&options.ptr));
    api_->Check(api_->At<Status(void*, int)>(SetSessionGraphOptimizationLevel)(options.ptr, GraphOptimizationAll));
    api_->Check(api_->At<Status(void*, int)>(SetSessionExecutionMode)(options.ptr, ExecutionSequential));
    api_->Check(api_->At<Status(void*, int)>(SetIntraOpNumThreads)(options.ptr, intraOpThreads));
    void* session = nullptr;
    // The Slot:: prefix is required: inside this method the plain name means the method itself.
    // Run has the same clash.
    api_->Check(api_->At<Status(void*, const char*, void*, void**)>(Slot::CreateSession)(env_, model.c_str(),
                                                                                         options.ptr, &session));
    return std::make_shared<OnnxSession>(shared_from_this(), session);
}

OnnxSession::OnnxSession(std::shared_ptr<const OnnxRuntime> runtime, void* session)
    : runtime_(std::move(runtime)), session_(session) {
    try {
        inputs_ = ReadPorts(runtime_->api_, session_, true);
        outputs_ = ReadPorts(runtime_->api_, session_, false);
    } catch (...) {
        // A constructor that throws never gets its destructor run, so the session has to be
        // released here before the exception goes on.
        runtime_->api_->At<void(void*)>(ReleaseSession)(session_);
        throw;
    }
}

// The body runs before the members are destroyed, so runtime_ still keeps the environment alive
// while the session is released.
OnnxSession::~OnnxSession() { runtime_->api_->At<void(void*)>(ReleaseSession)(session_); }

OnnxTensor OnnxSession::Run(std::span<const std::string> names, std::span<OnnxTensor> inputs) const {
    const Api* api = runtime_->api_;
    // Names and tensors are paired by index, so their counts must agree. The first output is read
    // below, so there must be one.
    if (names.size() != inputs.size() || outputs_.empty())
        throw IoError("The model's inputs or outputs do not fit the call.");
    Owned<ReleaseMemoryInfo> memory(api);
    api->Check(api->At<Status(int, int, void**)>(CreateCpuMemoryInfo)(ArenaAllocator, MemTypeDefault, &memory.ptr));
    std::vector<std::unique_ptr<Owned<ReleaseValue>>> values;
    // Two parallel arrays of plain pointers, as the C call wants them. They own nothing: the
    // values belong to the vector above and the texts to the caller's names.
    std::vector<const void*> valuePtrs;
    std::vector<const char*> inputNames;
    for (size_t i = 0; i < inputs.size(); ++i) {
        auto& value = values.emplace_back(std::make_unique<Owned<ReleaseValue>>(api));
        // The tensor wraps the caller's buffer without copying it, so inputs must stay unchanged
        // in memory until the run is over. The length is in bytes, while the shape counts
        // elements.
        api->Check(api->At<Status(const void*, void*, size_t, const int64_t*, size_t, int, void**)>(
            CreateTensorWithDataAsOrtValue)(memory.ptr, inputs[i].Values.data(),
                                            inputs[i].Values.size() * sizeof(float), inputs[i].Shape.data(),
                                            inputs[i].Shape.size(), ElementFloat, &value->ptr));
        valuePtrs.push_back(value->ptr);
        inputNames.push_back(names[i].c_str());
    }
    const char* outputName = outputs_.front().Name.c_str();
    // Starts null, which asks the runtime to allocate the output itself. It is released on return,
    // so the values are copied into the result first.
    Owned<ReleaseValue> output(api);
    api->Check(api->At<Status(void*, const void*, const char* const*, const void* const*, size_t, const char* const*,
                              size_t, void**)>(Slot::Run)(session_, nullptr, inputNames.data(), valuePtrs.data(),
                                                          valuePtrs.size(), &outputName, 1, &output.ptr));
    Owned<ReleaseTensorTypeAndShapeInfo> info(api);
    api->Check(api->At<Status(const void*, void**)>(GetTensorTypeAndShape)(output.ptr, &info.ptr));
    int type = 0;
    api->Check(api->At<Status(const void*, int*)>(GetTensorElementType)(info.ptr, &type));
    if (type != ElementFloat) throw IoError("The model's output is not a float tensor.");
    size_t rank = 0;
    api->Check(api->At<Status(const void*, size_t*)>(GetDimensionsCount)(info.ptr, &rank));
    OnnxTensor result;
    result.Shape.resize(rank);
    api->Check(api->At<Status(const void*, int64_t*, size_t)>(GetDimensions)(info.ptr, result.Shape.data(), rank));
    // Starts at 1 so that a scalar with no dimensions yields one value. Shape {1, 3, 512, 512}
    // gives 786432.
    uint64_t count = 1;
    for (const int64_t d : result.Shape) {
        // Tested by division before multiplying, so the product cannot overflow; more than 2^40
        // elements is refused. A dimension of 0 skips the division and makes the tensor empty,
        // while a negative one is an error.
        if (d < 0 || (d > 0 && count > (uint64_t{1} << 40) / uint64_t(d)))
            throw IoError("The model's output has an invalid shape.");
        count *= uint64_t(d);
    }
    void* data = nullptr;
    api->Check(api->At<Status(void*, void**)>(GetTensorMutableData)(output.ptr, &data));
    const auto* floats = static_cast<const float*>(data);
    result.Values.assign(floats, floats + count);
    return result;
}

}  // namespace zamo
