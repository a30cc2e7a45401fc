/*
 * Wraps the C function tables of a plugin instance in the C++ plugin interfaces, one adapter class
 * for each kind. An adapter shares ownership of its instance, keeps a reference to the matching
 * table and, where the kind has an id or labels, reads them once in its constructor. Filter and AI
 * pixel work goes through PixelCall into a helper process; the other calls run here, inside
 * InProcess. A plugin reports through a status and a ZamoCall, which ThrowOnFailure turns into
 * exceptions, and image sizes are checked before pixels reach the caller.
 */
#include "shell/plugins/NativePlugins.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "core/Errors.h"
#include "core/JsonWriter.h"
#include "core/Unicode.h"
#include "shell/engine/NativeEngineApi.h"
#include "shell/plugins/PluginCall.h"
#include "shell/plugins/PluginSafety.h"
#include "shell/plugins/PluginSandbox.h"

namespace zamo::NativePlugins {

namespace {

// The largest image a plugin may hand back or import: 2^30 pixels.
constexpr uint64_t kMaxResultBytes = uint64_t{1} << 32;

// A call into the instance's code in this process, its module marked
// suspect for the call's length.
template <class Call>
auto InProcess(const PluginInstance& instance, Call&& call) {
    // A local object, so the mark also ends when the call leaves by an exception.
    const PluginSafety::CallMark mark(instance.Identity());
    return call();
}

// Reads one of the plugin's texts into a string of our own. An absent function or a null answer
// gives an empty text. At most 4096 bytes are looked at, so a text without a terminating zero is
// cut there instead of being read on without end.
std::string Text(const PluginInstance& instance, ZamoTextFunction get) {
    if (!get) return {};
    const char* text = InProcess(instance, [&] { return get(instance.Self()); });
    return text ? std::string(text, strnlen(text, 4096)) : std::string();
}

// A plugin's failure as the contracts report it: its own user-facing error
// unchanged, anything else for the caller to put the plugin's name in front.
void ThrowOnFailure(ZamoStatus status, const ZamoCall& call) {
    if (status == ZAMO_OK) return;
    if (status == ZAMO_ERR_USER) throw ZamoException(call.Error.empty() ? "The plugin refused the call." : call.Error);
    // The plain runtime_error is what tells callers to add the name: "bad header" from an AI
    // plugin leaves AiPluginRegistry::TryRun as "AI plugin '<id>' failed: bad header".
    throw std::runtime_error(call.Error.empty() ? "unknown error" : call.Error);
}

// No parameters give an empty text, which OrNull then hands to the plugin as a null pointer rather
// than as "".
std::string ParametersText(const JsonValue* parameters) { return parameters ? ToJsonText(*parameters) : std::string(); }

// The pointer leads into the given string, so callers keep that string in a named local until the
// plugin call is over.
const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// A pixel call in a helper process; its crash disables the plugin.
class PixelCall {
public:
    PixelCall(std::string kind, std::string id, CrashHandler onCrash)
        : kind_(std::move(kind)), id_(std::move(id)), onCrash_(std::move(onCrash)) {}

    // Runs the call in a helper under HelperTimeLimit and gives back its result, failure statuses
    // included; the adapters judge those. Only PluginCrashed disables the plugin. Other exceptions
    // pass through and leave it usable.
    SandboxResult Run(uint64_t capacity, const std::function<ZamoStatus(ZamoCall&)>& call,
                      std::stop_token cancel = {}) {
        // Nothing sets the flag back, so after one crash this adapter refuses each later call
        // without starting a helper.
        if (disabled_) throw ZamoException(kind_ + " '" + id_ + "' is disabled after a crash.");
        try {
            return RunInHelperProcess(capacity, call, HelperTimeLimit, std::move(cancel));
        } catch (const PluginCrashed& crash) {
            // Set before the handler is called, so the plugin stays disabled even if the handler
            // throws.
            disabled_ = true;
            if (onCrash_) onCrash_(id_, crash.what());
            throw ZamoException(kind_ + " '" + id_ + "' crashed (" + crash.what() +
                                ") and is disabled; the image is unchanged.");
        }
    }

private:
    std::string kind_, id_;
    CrashHandler onCrash_;
    // Atomic because one thread may set it while another is about to start a call.
    std::atomic<bool> disabled_ = false;
};

// For a 2 x 2 image answered with 12 bytes this gives "AI plugin '<id>' returned 12 bytes;
// expected 16.".
std::string WrongLength(const std::string& kind, const std::string& id, uint64_t given, uint64_t expected) {
    return kind + " '" + id + "' returned " + std::to_string(given) + " bytes; expected " + std::to_string(expected) +
           ".";
}

// A filter whose pixel work runs in a helper process. Only the id and label are read in this
// process, once, so Id and Label never call the plugin.
class NativeFilter final : public IFilterPlugin {
public:
    NativeFilter(std::shared_ptr<PluginInstance> instance, CrashHandler onCrash)
        : instance_(std::move(instance)),
          table_(*instance_->Type().filter),
          id_(Text(*instance_, table_.id)),
          label_(Text(*instance_, table_.label)),
          call_("Plugin filter", id_, std::move(onCrash)) {}

    std::string Id() const override { return id_; }
    std::string Label() const override { return label_; }

    // The empty stop token can never ask for a stop, so this form ends only with the plugin's
    // answer, its crash or the helper's time limit.
    void Apply(std::vector<uint8_t>& rgba, int32_t width, int32_t height, const JsonValue* parameters) override {
        ApplyUntil(rgba, width, height, parameters, {});
    }

    // A plugin of its own can hang: its helper is ended at the user's stop.
    bool CanBeCancelled() const override { return true; }

    // Checks the image, runs the plugin, then checks what came back. The caller's pixels are
    // assigned in the last statement only, so a refusal, a crash, a failure or a wrong length
    // leaves them as they were.
    void ApplyUntil(std::vector<uint8_t>& rgba, int32_t width, int32_t height, const JsonValue* parameters,
                    std::stop_token cancel) override {
        const uint64_t expected = rgba.size();
        // Negative sizes are turned away first, because the cast would make them huge. The product
        // cannot wrap: even (2^31 - 1) squared, times 4, stays below 2^64. A 3 x 2 image must hold
        // exactly 24 bytes.
        if (width < 0 || height < 0 || uint64_t(width) * uint64_t(height) * 4 != expected)
            throw ZamoException("Plugin filter '" + id_ + "' was given an image of the wrong size.");
        const std::string text = ParametersText(parameters);
        const SandboxResult result = call_.Run(
            expected,
            [&](ZamoCall& call) {
                // The lambda borrows the image and the parameter text, which both outlive Run
                // because Run waits for the helper's result.
                return table_.apply(instance_->Self(), &call, rgba.data(), expected, uint32_t(width), uint32_t(height),
                                    OrNull(text));
            },
            std::move(cancel));
        // The helper's outcome arrives as a SandboxResult, not as a ZamoCall. The error text is
        // put into a local one so that ThrowOnFailure serves both ways of calling.
        ZamoCall reported;
        reported.Error = result.Error;
        ThrowOnFailure(result.Status, reported);
        // For a filter, success without an image is an error, while NativeAi takes it as no
        // change.
        if (!result.Result) throw std::runtime_error("it gave no image");
        if (result.RequestedSize != expected)
            throw ZamoException(WrongLength("Plugin filter", id_, *result.RequestedSize, expected));
        rgba = *result.Result;
    }

private:
    // Members are initialised in the order declared here: table_ is found through instance_, the
    // texts are read through both, and call_ copies id_. Reordering them would use members before
    // they exist.
    std::shared_ptr<PluginInstance> instance_;
    const ZamoFilterV1& table_;
    std::string id_, label_;
    PixelCall call_;
};

// An AI action run in a helper process like NativeFilter, but it returns a new image instead of
// changing the caller's, and may return none.
class NativeAi final : public IAiPlugin {
public:
    NativeAi(std::shared_ptr<PluginInstance> instance, CrashHandler onCrash)
        : instance_(std::move(instance)),
          table_(*instance_->Type().ai),
          id_(Text(*instance_, table_.id)),
          label_(Text(*instance_, table_.label)),
          call_("AI plugin", id_, std::move(onCrash)) {}

    std::string Id() const override { return id_; }
    std::string Label() const override { return label_; }

    std::optional<std::vector<uint8_t>> Run(const AiPluginRequest& request) override {
        const uint64_t expected = uint64_t{request.Width} * request.Height * 4;
        // The limit itself is allowed: 32768 x 32768 x 4 is exactly 2^32 bytes, and one more row
        // is refused.
        if (expected > kMaxResultBytes) throw ZamoException("AI plugin '" + id_ + "': the image is too large.");
        static const std::vector<uint8_t> none;
        // A request without a pixel buffer is passed on with length 0 instead of dereferencing a
        // null pointer. The empty vector is static so that the reference stays valid.
        const std::vector<uint8_t>& rgba = request.Rgba ? *request.Rgba : none;
        const std::string parameters = request.Parameters ? ToJsonText(*request.Parameters) : std::string();
        const SandboxResult result = call_.Run(
            expected,
            [&](ZamoCall& call) {
                return table_.run(instance_->Self(), &call, request.Prompt.c_str(), rgba.data(), rgba.size(),
                                  request.Width, request.Height, OrNull(parameters));
            },
            request.Cancel);
        ZamoCall reported;
        reported.Error = result.Error;
        // The status is judged before the absent image below, otherwise a failed call would look
        // like "no change".
        ThrowOnFailure(result.Status, reported);
        if (!result.Result) return std::nullopt;
        if (result.RequestedSize != expected)
            throw ZamoException(WrongLength("AI plugin", id_, *result.RequestedSize, expected));
        return *result.Result;
    }

private:
    std::shared_ptr<PluginInstance> instance_;
    const ZamoAiV1& table_;
    std::string id_, label_;
    PixelCall call_;
};

// A file format plugin. Its import and export run in this process, and Checked puts the plugin's
// name in front of plain failures.
class NativeIo final : public IIoPlugin {
public:
    explicit NativeIo(std::shared_ptr<PluginInstance> instance)
        : instance_(std::move(instance)), table_(*instance_->Type().io), id_(Text(*instance_, table_.id)) {
        const std::string list = Text(*instance_, table_.extensions);
        size_t start = 0;
        // Splits the comma-separated list and drops empty parts. For "png,,jpg" (length 8) start
        // goes 0, 4, 5: "png", an empty part, then "jpg", where find fails and min gives 8. start
        // becomes 9 and the loop ends. Without the min, comma + 1 would wrap to 0 and the loop
        // would start again.
        while (start <= list.size()) {
            const size_t comma = std::min(list.find(',', start), list.size());
            std::string extension(Trim(std::string_view(list).substr(start, comma - start)));
            if (!extension.empty()) extensions_.push_back(std::move(extension));
            start = comma + 1;
        }
    }

    std::string Id() const override { return id_; }
    std::vector<std::string> Extensions() const override { return extensions_; }

    // The plugin is expected to report the image size first, then ask for pixel memory through
    // Allocate and fill it. The pixels belong to this function until they are moved into the
    // returned image.
    RgbaImage Import(const std::filesystem::path& path) override {
        ZamoCall call;
        std::vector<uint8_t> pixels;
        // The callback refers to call and pixels on this stack frame, so it is valid only while
        // Import runs.
        call.Allocate = [&](uint64_t size) -> uint8_t* {
            // A null answer refuses the request: here because no size was reported yet, or because
            // the request is over the limit.
            if (!call.ImageSize || size > kMaxResultBytes) return nullptr;
            const auto [width, height] = *call.ImageSize;
            // Only the exact length is granted: after a reported 3 x 2, 24 bytes and nothing else.
            // Sides above INT32_MAX are refused because RgbaImage takes signed 32-bit sizes.
            if (size != uint64_t{width} * height * 4 || width > INT32_MAX || height > INT32_MAX) return nullptr;
            // Zero filling makes pixels the plugin never writes transparent black instead of
            // leaving them undefined.
            pixels.assign(size, 0);
            return pixels.data();
        };
        Checked(InProcess(*instance_, [&] { return table_.import_file(instance_->Self(), &call, path.c_str()); }),
                call);
        if (!call.ImageSize) throw ZamoException("Format plugin '" + id_ + "' gave no image.");
        const auto [width, height] = *call.ImageSize;
        // Checked again after the call: a plugin may report a size and succeed without asking for
        // memory, which leaves pixels empty.
        if (pixels.size() != uint64_t{width} * height * 4)
            throw ZamoException("Format plugin '" + id_ + "' gave an image of the wrong size.");
        return RgbaImage(std::move(pixels), int32_t(width), int32_t(height));
    }

    void Export(std::span<const uint8_t> rgba, int32_t width, int32_t height, const std::filesystem::path& path,
                std::string_view settings) override {
        ZamoCall call;
        // The plugin takes a C string, and a string_view need not end in a zero. Empty settings
        // arrive as "", not as null as empty parameters do elsewhere.
        const std::string text(settings);
        Checked(InProcess(*instance_,
                          [&] {
                              return table_.export_file(instance_->Self(), &call, rgba.data(), rgba.size(),
                                                        uint32_t(width), uint32_t(height), path.c_str(), text.c_str());
                          }),
                call);
    }

private:
    // Receives the status after the plugin has returned, so only errors made by ThrowOnFailure are
    // renamed here, not exceptions thrown during the call itself.
    void Checked(ZamoStatus status, const ZamoCall& call) const {
        try {
            ThrowOnFailure(status, call);
        } catch (const std::runtime_error& e) {
            // The plugin's user-facing error goes on unchanged. Others gain the name: "bad header"
            // becomes "Format plugin '<id>' failed: bad header".
            if (dynamic_cast<const ZamoException*>(&e)) throw;
            throw ZamoException("Format plugin '" + id_ + "' failed: " + e.what());
        }
    }

    std::shared_ptr<PluginInstance> instance_;
    const ZamoIoV1& table_;
    std::string id_;
    std::vector<std::string> extensions_;
};

// A pointer tool whose events all go through Pointer to one plugin function, told apart by the
// phase. It runs in this process because it is handed the live engine pointer.
class NativeTool final : public IPointerToolPlugin {
public:
    explicit NativeTool(std::shared_ptr<PluginInstance> instance)
        : instance_(std::move(instance)),
          table_(*instance_->Type().tool),
          id_(Text(*instance_, table_.id)),
          label_(Text(*instance_, table_.label)),
          icon_(Text(*instance_, table_.icon)) {}

    std::string Id() const override { return id_; }
    std::string Label() const override { return label_; }
    std::string Icon() const override { return icon_; }
    // Down always counts as pressed and up as not pressed; only a move passes on the caller's
    // state.
    void OnPointerDown(PluginToolContext& context) override { Pointer(ZAMO_POINTER_DOWN, context, true); }
    void OnPointerMove(PluginToolContext& context, bool pressed) override {
        Pointer(ZAMO_POINTER_MOVE, context, pressed);
    }
    void OnPointerUp(PluginToolContext& context) override { Pointer(ZAMO_POINTER_UP, context, false); }

private:
    void Pointer(int32_t phase, PluginToolContext& context, bool pressed) {
        // Kept in a local because native holds a pointer into it until the plugin returns.
        const std::string parameters = ParametersText(context.Parameters);
        // The values are matched to fields by position, so their order must follow
        // ZamoToolContext. The struct and its pointers are lent for this one event. Its first
        // field is its own size, the common way for a C interface to show which fields are
        // present.
        const ZamoToolContext native{sizeof(ZamoToolContext),
                                     &NativeEngineApi(),
                                     reinterpret_cast<ZamoEngine*>(context.Engine),
                                     context.X,
                                     context.Y,
                                     context.Pressure,
                                     context.Shift ? 1 : 0,
                                     OrNull(parameters)};
        ZamoCall call;
        ThrowOnFailure(
            InProcess(*instance_,
                      [&] { return table_.pointer(instance_->Self(), &call, phase, &native, pressed ? 1 : 0); }),
            call);
    }

    std::shared_ptr<PluginInstance> instance_;
    const ZamoToolV1& table_;
    std::string id_, label_, icon_;
};

class NativeMenu final : public IMenuContributorPlugin {
public:
    explicit NativeMenu(std::shared_ptr<PluginInstance> instance)
        : instance_(std::move(instance)), table_(*instance_->Type().menu) {}

    // Asks the plugin afresh at each call, with nothing cached. The items gather in a local
    // ZamoCall, so when the plugin fails, those added before the failure are dropped with it.
    std::vector<PluginMenuContribution> GetMenuItems() override {
        ZamoCall call;
        ThrowOnFailure(InProcess(*instance_, [&] { return table_.items(instance_->Self(), &call); }), call);
        // The explicit move is needed because a member of a local is not moved by a plain return.
        return std::move(call.MenuItems);
    }

private:
    std::shared_ptr<PluginInstance> instance_;
    const ZamoMenuV1& table_;
};

// The common path of the drawing callbacks, which plugin code calls. A C++ exception must not
// unwind through the plugin's C frames, so whatever the drawing throws becomes ZAMO_ERR_USER, as
// does a null canvas or colour.
ZamoStatus OnCanvas(ZamoCanvas* canvas, const uint8_t* color, size_t length,
                    const std::function<void(IOverlayCanvas&, std::span<const uint8_t>)>& draw) noexcept {
    if (!canvas || !color) return ZAMO_ERR_USER;
    try {
        // Undoes the cast made in NativeOverlay::Draw. The colour is cut to four bytes: a length
        // of 16 gives 4, while a length of 3 stays 3, so the canvas may get a shorter span.
        draw(*reinterpret_cast<IOverlayCanvas*>(canvas), std::span<const uint8_t>(color, std::min<size_t>(length, 4)));
        return ZAMO_OK;
    } catch (...) {
        return ZAMO_ERR_USER;
    }
}

// The table is built once, on first use, and lives as long as the process, so the pointer given to
// plugins does not dangle. The lambdas capture nothing, which is what lets them convert to plain C
// function pointers.
const ZamoCanvasApi& CanvasApi() {
    static const ZamoCanvasApi api = [] {
        // Value initialisation leaves entries that are not assigned below null.
        ZamoCanvasApi table{};
        table.struct_size = sizeof(ZamoCanvasApi);
        table.fill_rectangle = [](ZamoCanvas* canvas, double x, double y, double w, double h, const uint8_t* color,
                                  size_t length) {
            return OnCanvas(canvas, color, length, [&](IOverlayCanvas& c, std::span<const uint8_t> rgba) {
                c.FillRectangle(x, y, w, h, rgba);
            });
        };
        table.draw_line = [](ZamoCanvas* canvas, double x1, double y1, double x2, double y2, const uint8_t* color,
                             size_t length, double thickness) {
            return OnCanvas(canvas, color, length, [&](IOverlayCanvas& c, std::span<const uint8_t> rgba) {
                c.DrawLine(x1, y1, x2, y2, rgba, thickness);
            });
        };
        table.draw_ellipse = [](ZamoCanvas* canvas, double cx, double cy, double rx, double ry, const uint8_t* color,
                                size_t length, double thickness, int32_t filled) {
            return OnCanvas(canvas, color, length, [&](IOverlayCanvas& c, std::span<const uint8_t> rgba) {
                c.DrawEllipse(cx, cy, rx, ry, rgba, thickness, filled != 0);
            });
        };
        table.draw_text = [](ZamoCanvas* canvas, double x, double y, const char* text, const uint8_t* color,
                             size_t length) {
            // Checked here because the text is read before OnCanvas makes its own checks.
            if (!text) return ZAMO_ERR_USER;
            const std::string copy(text, strnlen(text, 4096));
            return OnCanvas(canvas, color, length,
                            [&](IOverlayCanvas& c, std::span<const uint8_t> rgba) { c.DrawText(x, y, copy, rgba); });
        };
        return table;
    }();
    return api;
}

// An overlay drawn in this process: the plugin gets a table of drawing functions and an opaque
// canvas pointer, and calls back through OnCanvas.
class NativeOverlay final : public IOverlayPlugin {
public:
    explicit NativeOverlay(std::shared_ptr<PluginInstance> instance)
        : instance_(std::move(instance)), table_(*instance_->Type().overlay), id_(Text(*instance_, table_.id)) {}

    std::string Id() const override { return id_; }

    void Draw(OverlayContext& context) override {
        // The canvas is lent for this one call; a plugin must not keep the pointer. Negative sizes
        // become 0, since the cast would turn -1 into 4294967295.
        const ZamoOverlayContext native{sizeof(ZamoOverlayContext),
                                        &CanvasApi(),
                                        reinterpret_cast<ZamoCanvas*>(&context.Canvas),
                                        uint32_t(std::max(context.CanvasWidth, 0)),
                                        uint32_t(std::max(context.CanvasHeight, 0)),
                                        context.Zoom};
        ZamoCall call;
        ThrowOnFailure(InProcess(*instance_, [&] { return table_.draw(instance_->Self(), &call, &native); }), call);
    }

private:
    std::shared_ptr<PluginInstance> instance_;
    const ZamoOverlayV1& table_;
    std::string id_;
};

class NativePanel final : public IPanelPlugin {
public:
    explicit NativePanel(std::shared_ptr<PluginInstance> instance)
        : instance_(std::move(instance)),
          table_(*instance_->Type().panel),
          id_(Text(*instance_, table_.id)),
          title_(Text(*instance_, table_.title)) {}

    std::string Id() const override { return id_; }
    std::string Title() const override { return title_; }

    // The rows are asked for at each call, so they can follow the plugin's state, while the id and
    // title stay as first read. A failure throws and gives no rows at all.
    std::vector<PluginPanelRow> Rows() const override {
        ZamoCall call;
        ThrowOnFailure(InProcess(*instance_, [&] { return table_.rows(instance_->Self(), &call); }), call);
        return std::move(call.Rows);
    }

private:
    std::shared_ptr<PluginInstance> instance_;
    const ZamoPanelV1& table_;
    std::string id_, title_;
};

}  // namespace

// The instance must not be null and must offer the table of the wanted kind, since the constructor
// dereferences both. Building the adapter already runs plugin code in this process to read its
// texts. Only Filter and Ai take a crash handler, because only they use PixelCall.
std::shared_ptr<IFilterPlugin> Filter(std::shared_ptr<PluginInstance> instance, CrashHandler onCrash) {
    return std::make_shared<NativeFilter>(std::move(instance), std::move(onCrash));
}
std::shared_ptr<IIoPlugin> Io(std::shared_ptr<PluginInstance> instance) {
    return std::make_shared<NativeIo>(std::move(instance));
}
std::shared_ptr<IAiPlugin> Ai(std::shared_ptr<PluginInstance> instance, CrashHandler onCrash) {
    return std::make_shared<NativeAi>(std::move(instance), std::move(onCrash));
}
std::shared_ptr<IPointerToolPlugin> Tool(std::shared_ptr<PluginInstance> instance) {
    return std::make_shared<NativeTool>(std::move(instance));
}
// Unlike the other kinds, a menu adapter reads no texts, so the plugin is first called in
// GetMenuItems.
std::shared_ptr<IMenuContributorPlugin> Menu(std::shared_ptr<PluginInstance> instance) {
    return std::make_shared<NativeMenu>(std::move(instance));
}
std::shared_ptr<IOverlayPlugin> Overlay(std::shared_ptr<PluginInstance> instance) {
    return std::make_shared<NativeOverlay>(std::move(instance));
}
std::shared_ptr<IPanelPlugin> Panel(std::shared_ptr<PluginInstance> instance) {
    return std::make_shared<NativePanel>(std::move(instance));
}

}  // namespace zamo::NativePlugins
