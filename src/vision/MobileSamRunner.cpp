/*
 * Loads the MobileSAM library with dlopen when it is first needed, then turns RGBA images and a
 * point or box prompt into a byte mask. Segment calls IsAvailable, which runs InitializeNative if
 * nothing has been tried yet or another model path is asked for; that finds the library folder and
 * model file, fills the function table, and creates the device before the model. Failures inside
 * this path become a stored message for LastError and a false or empty result. The flags, native
 * pointers and message are shared state under one lock.
 */
#include "vision/MobileSamRunner.h"

#include <dlfcn.h>

#include "core/Errors.h"
#include "vision/ProgramFolder.h"

namespace zamo {

namespace {

constexpr const char* ModelFile = "MobileSAM-F16.gguf";

// The library's image description, as it lays it out.
struct VispImageView {
    int32_t Width, Height, Stride, Format;
    const uint8_t* Data;
};
struct VispImage {
    void* Handle;
};

// Segment sends FormatRgb in, and takes FormatRgba or FormatAlpha back.
constexpr int32_t FormatRgba = 0, FormatRgb = 3, FormatAlpha = 4;

// Call this directly after a failed dlopen: dlerror reports the latest loader failure and clears
// it, so a further loader call in between could replace the text. It may return null, hence the
// fallback that names the file.
std::string LoaderError(const std::filesystem::path& file) {
    const char* why = dlerror();
    return why ? why : file.string() + " could not be loaded.";
}

}  // namespace

// Entry points resolved from the library. All start null, so GetNativeError and ReleaseNative test
// a pointer before calling it; they can run before any library has been loaded.
struct MobileSamRunner::Functions {
    const char* (*GetLastError)() = nullptr;
    void (*ImageDestroy)(VispImage) = nullptr;
    int32_t (*DeviceInit)(int32_t, void**) = nullptr;
    void (*DeviceDestroy)(void*) = nullptr;
    int32_t (*ModelLoad)(const char*, void*, int32_t, void**) = nullptr;
    void (*ModelDestroy)(void*) = nullptr;
    int32_t (*ModelCompute)(void*, int32_t, const VispImageView*, int32_t, const int32_t*, int32_t, VispImageView*,
                            VispImage*) = nullptr;
};

// A name other than "win" or "osx" gets the .so names. The dependencies are listed so that each
// one is loaded before the main library, ggml-base first.
MobileSamRunner::NativeRuntime MobileSamRunner::DescribeNativeRuntime(const std::string& os) {
    if (os == "win") return {"visioncpp.dll", {"ggml-base.dll", "ggml-cpu.dll", "ggml.dll"}};
    if (os == "osx") return {"libvisioncpp.dylib", {"libggml-base.dylib", "libggml-cpu.dylib", "libggml.dylib"}};
    return {"libvisioncpp.so", {"libggml-base.so.0", "libggml-cpu.so.0", "libggml.so.0"}};
}

std::string MobileSamRunner::RuntimeIdentifier() {
#if defined(__aarch64__)
    return "linux-arm64";
#elif defined(__arm__)
    return "linux-arm";
#elif defined(__i386__)
    return "linux-x86";
#else
    return "linux-x64";
#endif
}

MobileSamRunner::MobileSamRunner(std::filesystem::path programFolder)
    : programFolder_(std::move(programFolder)), fn_(std::make_unique<Functions>()) {}

// Defined here because destroying the unique_ptr needs the complete Functions type, which the
// header only declares. ReleaseNative runs in the body, while fn_ still exists.
MobileSamRunner::~MobileSamRunner() { ReleaseNative(); }

MobileSamRunner& MobileSamRunner::Shared() {
    // A function-local static is built on the first call, and the language makes that first call
    // thread-safe.
    static MobileSamRunner runner(ProgramFolder());
    return runner;
}

std::vector<std::filesystem::path> MobileSamRunner::GetNativeLibrarySearchPaths() const {
    return {programFolder_ / "assets/native", programFolder_ / "runtimes" / RuntimeIdentifier() / "native",
            programFolder_};
}

std::vector<std::filesystem::path> MobileSamRunner::GetModelSearchPaths(
    const std::optional<std::string>& modelPath) const {
    std::vector<std::filesystem::path> paths;
    // A path of blanks counts as no path. An explicit path goes first, but the default places
    // still follow it, so a missing explicit file can end in the default model being loaded.
    if (modelPath && modelPath->find_first_not_of(" \t\r\n") != std::string::npos) paths.emplace_back(*modelPath);
    paths.push_back(programFolder_ / "assets/models" / ModelFile);
    paths.push_back(programFolder_ / ModelFile);
    return paths;
}

bool MobileSamRunner::IsAvailable(const std::optional<std::string>& modelPath) {
    const std::lock_guard guard(lock_);
    std::optional<std::filesystem::path> full;
    if (modelPath && modelPath->find_first_not_of(" \t\r\n") != std::string::npos)
        full = std::filesystem::absolute(*modelPath);
    // The path is made absolute before it is compared, so a relative and an absolute spelling of
    // the loaded path do not cause a reload. Without a path, whatever the last attempt left is
    // reported again.
    if (!initialised_ || (full && full->string() != loadedModelPath_.value_or(""))) InitializeNative(full);
    return available_;
}

std::optional<std::string> MobileSamRunner::LastError() const {
    const std::lock_guard guard(lock_);
    return lastError_;
}

std::string MobileSamRunner::GetNativeError(const std::string& fallback) const {
    const char* text = fn_->GetLastError ? fn_->GetLastError() : nullptr;
    return text ? std::string(text) : fallback;
}

// The earlier device and model are released before another model loads,
// so changing models does not leak them.
void MobileSamRunner::ReleaseNative() {
    // The model goes before the device, since it was loaded onto that device. Clearing both
    // pointers makes a second call harmless.
    if (model_ && fn_->ModelDestroy) fn_->ModelDestroy(model_);
    if (device_ && fn_->DeviceDestroy) fn_->DeviceDestroy(device_);
    model_ = device_ = nullptr;
}

void MobileSamRunner::InitializeNative(const std::optional<std::filesystem::path>& modelPath) {
    // Set before any work, so that a failed attempt also counts and calls without a path do not
    // search the disk again.
    initialised_ = true;
    available_ = false;
    lastError_.reset();
    // Must come before fn_ is overwritten below, because the old objects are destroyed through the
    // table that created them.
    ReleaseNative();
    const NativeRuntime runtime = DescribeNativeRuntime("linux");
    std::error_code ec;
    std::optional<std::filesystem::path> folder;
    // The error_code overload makes an unreadable folder count as "not there" instead of throwing;
    // this part lies outside the try block.
    for (const auto& candidate : GetNativeLibrarySearchPaths())
        if (std::filesystem::is_regular_file(candidate / runtime.Library, ec)) {
            folder = candidate;
            break;
        }
    if (!folder) {
        lastError_ = runtime.Library + " was not found for this platform.";
        return;
    }
    std::optional<std::filesystem::path> model;
    for (const auto& candidate : GetModelSearchPaths(modelPath ? std::optional(modelPath->string()) : std::nullopt))
        if (std::filesystem::is_regular_file(candidate, ec)) {
            model = candidate;
            break;
        }
    if (!model) {
        lastError_ = std::string(ModelFile) + " was not found.";
        return;
    }
    try {
        for (const auto& dependency : runtime.Dependencies) {
            const auto file = *folder / dependency;
            // RTLD_GLOBAL lets libraries opened later resolve their symbols against this one. A
            // dependency missing from the folder is skipped, which leaves it to the system loader
            // to find when the main library is opened.
            if (std::filesystem::is_regular_file(file, ec) && !dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL))
                throw IoError(LoaderError(file));
        }
        const auto library = *folder / runtime.Library;
        void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) throw IoError(LoaderError(library));
        Functions found;
        // Casts the symbol to the slot's own function pointer type, so the signature is written
        // once, in Functions. The pointers go into the local table first and reach fn_ only when
        // every name was found; a missing name throws and leaves the old table whole.
        const auto resolve = [&](auto& slot, const char* name) {
            void* symbol = dlsym(handle, name);
            if (!symbol) throw IoError(std::string(name) + " is missing from " + library.string() + ".");
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(symbol);
        };
        resolve(found.GetLastError, "visp_get_last_error");
        resolve(found.ImageDestroy, "visp_image_destroy");
        resolve(found.DeviceInit, "visp_device_init");
        resolve(found.DeviceDestroy, "visp_device_destroy");
        resolve(found.ModelLoad, "visp_model_load");
        resolve(found.ModelDestroy, "visp_model_destroy");
        resolve(found.ModelCompute, "visp_model_compute");
        *fn_ = found;
        // Non-zero means success here. The pointer is checked too, and reset on failure so that
        // ReleaseNative does not destroy it.
        if (!fn_->DeviceInit(0, &device_) || !device_) {
            device_ = nullptr;
            lastError_ = GetNativeError("MobileSAM device initialization failed.");
            return;
        }
        const std::string utf8 = model->string();
        if (!fn_->ModelLoad(utf8.c_str(), device_, 0, &model_) || !model_) {
            model_ = nullptr;
            lastError_ = GetNativeError("MobileSAM model loading failed.");
            return;
        }
        // Stores the path that was asked for, even if a default file was the one found; otherwise
        // repeating the same request would reload the model on each call.
        loadedModelPath_ = modelPath ? modelPath->string() : model->string();
        available_ = true;
    } catch (const std::exception& e) {
        lastError_ = e.what();
    }
}

std::optional<std::vector<uint8_t>> MobileSamRunner::Segment(std::span<const uint8_t> rgba, uint32_t width,
                                                             uint32_t height, std::optional<SegmentPoint> point,
                                                             const std::optional<std::string>& modelPath,
                                                             std::optional<SegmentBox> box) {
    // Multiplied in 64 bits: 70000 x 70000 is 4.9 billion and would wrap in 32. The size test then
    // guarantees that the loops below stay inside rgba.
    const uint64_t pixels = uint64_t{width} * height;
    if (width == 0 || height == 0 || pixels * 4 != rgba.size()) return std::nullopt;
    // IsAvailable takes the same lock again, which is why lock_ is recursive. Holding it
    // throughout keeps another thread from replacing the model during inference.
    const std::lock_guard guard(lock_);
    if (!IsAvailable(modelPath) || !fn_->ModelCompute || !fn_->ImageDestroy) return std::nullopt;
    std::vector<uint8_t> rgb(pixels * 3);
    // Drops the alpha byte: pixel 2 moves from bytes 8 to 10 of the input to bytes 6 to 8.
    for (uint64_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c) rgb[3 * i + c] = rgba[4 * i + c];
    std::vector<int32_t> prompt;
    // The number of values passed along tells the prompts apart: four for a box, two for a point.
    // A box becomes two corners, so (10, 20) sized 30 x 40 gives {10, 20, 40, 60}. With no prompt,
    // the image centre is used.
    if (box)
        prompt = {int32_t(box->X), int32_t(box->Y), int32_t(box->X + box->Width), int32_t(box->Y + box->Height)};
    else if (point)
        prompt = {int32_t(point->X), int32_t(point->Y)};
    else
        prompt = {int32_t(width / 2), int32_t(height / 2)};
    const VispImageView input{int32_t(width), int32_t(height), int32_t(width * 3), FormatRgb, rgb.data()};
    VispImageView output{};
    VispImage image{};
    const bool ok = fn_->ModelCompute(model_, 0, &input, 1, prompt.data(), int32_t(prompt.size()), &output, &image);
    // The library owns the output image; it is released on every path.
    struct Release {
        Functions& fn;
        VispImage& image;
        // Runs after the mask has been built, so output.Data is still readable in the loops below.
        ~Release() {
            if (image.Handle) fn.ImageDestroy(image);
        }
    } release{*fn_, image};
    if (!ok || !output.Data) {
        lastError_ = GetNativeError("MobileSAM inference failed.");
        return std::nullopt;
    }
    if (output.Width <= 0 || output.Height <= 0) {
        lastError_ = "MobileSAM gave an empty mask.";
        return std::nullopt;
    }
    const auto ow = uint64_t(output.Width), oh = uint64_t(output.Height);
    // Distance in bytes between mask values and the position of the value inside a pixel: 1 and 0
    // for alpha, 4 and 3 for the alpha byte of RGBA.
    size_t stride = 0, offset = 0;
    if (output.Format == FormatAlpha)
        stride = 1;
    else if (output.Format == FormatRgba)
        stride = 4, offset = 3;
    else {
        lastError_ = "Unsupported MobileSAM output format: " + std::to_string(output.Format) + ".";
        return std::nullopt;
    }
    std::vector<uint8_t> mask(pixels);
    for (uint64_t y = 0; y < height; ++y) {
        // Nearest sample by integer scaling. With oh = 256 and height = 1000, row 999 reads row
        // 255; since y < height, the result stays below oh.
        const uint64_t sy = oh == height ? y : y * oh / height;
        for (uint64_t x = 0; x < width; ++x) {
            const uint64_t sx = ow == width ? x : x * ow / width;
            // Strictly above 128: a value of 128 gives 0 and 129 gives 255.
            mask[y * width + x] = output.Data[(sy * ow + sx) * stride + offset] > 128 ? 255 : 0;
        }
    }
    return mask;
}

}  // namespace zamo
