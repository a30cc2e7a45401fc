/*
 * Draws brush previews with the engine's own stroke code and caches the pictures. A request
 * condenses the card into effective values and a key, then Request answers from the cache, joins a
 * render already running for that key, or starts a new one. Render draws the pixels on a worker,
 * resumes through the dispatcher and hands them to Store, which evicts the least recently used
 * pictures beyond the byte budget. sync_ guards the cache and the in-flight table, while the
 * handoff has a lock of its own for the dispatcher pointer that Detach clears.
 */
#include "shell/brush/BrushPreviewCache.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "brush/Brng.h"
#include "brush/StrokeOps.h"
#include "brush/Xoshiro256StarStar.h"
#include "core/Errors.h"
#include "core/Numerics.h"
#include "engine/StrokeTraits.h"
#include "shell/brush/BrushCardDefaults.h"
#include "shell/brush/BrushTipJson.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/mvvm/UiAwait.h"

namespace zamo {

namespace {

using Effective = BrushPreviewCache::EffectivePreview;

// The styles that move paint already on the canvas: their previews lay a
// band of paint down first.
bool IsTransportStyle(BrushStyle style) {
    // These styles also get non-zero smudge and wetness values in RenderRgba; on an empty picture
    // they would have no paint to move.
    return style == BrushStyle::Mixer || style == BrushStyle::Blender || style == BrushStyle::Smudge ||
           style == BrushStyle::PaletteKnife;
}

// Round, unrotated previews for the styles whose own shape is their stroke.
bool IsFixedShapeStyle(BrushStyle style) {
    return style == BrushStyle::WetPaint || style == BrushStyle::Mixer || style == BrushStyle::Blender ||
           style == BrushStyle::Hairy || style == BrushStyle::Smudge || style == BrushStyle::PaletteKnife;
}

// The nine sections a preview draws with (all but the locks), paired
// member by member between two records that hold them.
template <typename To, typename From, typename F>
void ForEachDrawnSection(To& to, const From& from, F&& f) {
    // The records may be of different types, such as a tip and card parameters, as long as the
    // member names match. A section missing from this list would reach neither the picture nor the
    // cache key.
    f(to.ShapeDynamics, from.ShapeDynamics);
    f(to.Scattering, from.Scattering);
    f(to.ColorDynamics, from.ColorDynamics);
    f(to.Transfer, from.Transfer);
    f(to.Pose, from.Pose);
    f(to.Texture, from.Texture);
    f(to.DualBrush, from.DualBrush);
    f(to.Smoothing, from.Smoothing);
    f(to.Mixer, from.Mixer);
}

template <typename Section>
bool IsSwitchedOn(const Section& section) {
    // The test has to be if constexpr: the branch not taken is discarded, so section.Enabled is
    // never compiled for the mixer settings.
    if constexpr (std::is_same_v<Section, BrushMixerSettings>) {
        return true;  // it has no switch: present means on
    } else {
        return section.Enabled;
    }
}

// The sections that change the picture, in their file form: the same text
// for the same settings, whatever objects hold them. A section that is off,
// or that equals a new one (which the preview tip holds anyway), adds nothing.
std::string DynamicsText(const BrushTip* dynamics) {
    if (!dynamics) return {};
    BrushTip drawn;
    // The lock section does not affect the drawing, so it is cleared to keep it out of the key.
    drawn.Locks = nullptr;
    bool any = false;
    ForEachDrawnSection(drawn, *dynamics, [&](auto& to, const auto& from) {
        using Section = std::remove_cvref_t<decltype(*from)>;
        // The null test comes first because the later tests dereference the section. Sections that
        // fail are set to null explicitly, replacing whatever the new tip held.
        to = from && IsSwitchedOn(*from) && !(*from == Section{}) ? from : nullptr;
        any = any || to != nullptr;
    });
    // With nothing left to tell apart, the empty text gives such a card the same key part as one
    // without any sections.
    if (!any) return {};
    JsonWriter writer;
    BrushTipJson::Write(writer, drawn);
    return writer.Take();
}

// The first pass only looks for a section and leaves the probe unchanged. If there is none the
// result is null, which lets ApplyPreviewDynamics skip its work; otherwise sections the card lacks
// keep what a new BrushTip holds.
std::shared_ptr<const BrushTip> BuildDynamics(const BrushCardParameters& p) {
    bool any = false;
    BrushTip probe;
    ForEachDrawnSection(probe, p, [&](auto&, const auto& from) { any = any || from != nullptr; });
    if (!any) return nullptr;
    auto tip = std::make_shared<BrushTip>();
    ForEachDrawnSection(*tip, p, [](auto& to, const auto& from) {
        if (from) to = from;
    });
    return tip;
}

void ApplyPreviewTipMask(BrushTip& tip, const Effective& e) {
    // The mask is taken over only together with usable dimensions. Otherwise the tip keeps its own
    // mask fields, and the three never disagree.
    if (e.TipMask && !e.TipMask->empty() && e.TipMaskWidth > 0 && e.TipMaskHeight > 0) {
        tip.TipMask = *e.TipMask;
        tip.TipMaskWidth = e.TipMaskWidth;
        tip.TipMaskHeight = e.TipMaskHeight;
    }
}

void ApplyPreviewDynamics(BrushTip& tip, const Effective& e) {
    if (!e.Dynamics) return;
    ForEachDrawnSection(tip, *e.Dynamics, [](auto& to, const auto& from) { to = from; });
}

// The tip both kinds of picture start from: full opacity and flow, dense
// dabs, the card's hardness, mask and sections; the angle in degrees.
BrushTip PreviewTip(BrushStyle style, float size, const Effective& e, float roundness, float angleDegrees) {
    BrushTip tip;
    tip.Style = style;
    tip.Size = size;
    tip.Opacity = 1.0f;
    tip.Hardness = e.Hardness;
    tip.Spacing = 0.08f;
    tip.Flow = 1.0f;
    tip.Roundness = roundness;
    // The card's angle is in degrees and the tip's in radians, so 90 becomes about 1.571.
    tip.Angle = angleDegrees * std::numbers::pi_v<float> / 180.0f;
    ApplyPreviewTipMask(tip, e);
    ApplyPreviewDynamics(tip, e);
    return tip;
}

Rgba Paint(uint32_t argb) {
    // The alpha sits in the top byte of the input but comes last in the result: 0xFF336699 gives
    // red 0x33, green 0x66, blue 0x99 and alpha 0xFF.
    return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
            static_cast<uint8_t>(argb >> 24)};
}

uint64_t Seed(BrushStyle style, uint32_t color) {
    // The seed depends on style and colour alone, so drawing the same preview again after an
    // eviction starts from the same random sequence.
    return (static_cast<uint64_t>(static_cast<int64_t>(style)) * 0x100000001B3ull) ^ 0x9E3779B97F4A7C15ull ^
           static_cast<uint64_t>(color);
}

// The preview stroke: a cubic curve across the picture whose pressure rises
// from 0.25 at the ends to 1 in the middle.
std::vector<Point3> BuildPath(int32_t width, int32_t height) {
    const float w = static_cast<float>(width), hgt = static_cast<float>(height);
    // For a 200 by 100 picture the margin m is 20, the span s is 160, the centre line c is 55 and
    // the swing h is 22. The curve then runs from (20, 77) to (180, 37.4), pulled up towards 22
    // and down towards 85.8 by the inner control points.
    const float m = 0.1f * w, s = w - 2 * m, c = 0.55f * hgt, h = 0.22f * hgt;
    const PointF p0{m, c + h}, p1{m + 0.34f * s, c - 1.5f * h}, p2{m + 0.66f * s, c + 1.4f * h},
        p3{w - m, c - 0.8f * h};
    // There is about one segment per pixel of span, but at least 64 so that small pictures still
    // get a smooth curve. A span of 160 gives 161 points, since both ends are included.
    const int32_t n = std::max(64, static_cast<int32_t>(s));
    std::vector<Point3> points;
    points.reserve(static_cast<size_t>(n) + 1);
    for (int32_t i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
        const float a = u * u * u, b = 3 * u * u * t, cc = 3 * u * t * t, d = t * t * t;
        points.push_back({a * p0.X + b * p1.X + cc * p2.X + d * p3.X, a * p0.Y + b * p1.Y + cc * p2.Y + d * p3.Y,
                          0.25f + 0.75f * std::sin(std::numbers::pi_v<float> * t)});
    }
    return points;
}

void FillBaseBand(std::vector<uint8_t>& rgba, int32_t width, int32_t height, const Rgba& paint) {
    // At height 100 the band is centred on row 55 and reaches 16 rows either way. The lower limit
    // of 2 keeps it visible in low pictures and the division below away from zero.
    const double centre = 0.55 * height, band = std::max(2.0, 0.16 * height);
    for (int32_t y = 0; y < height; ++y) {
        const double d = std::abs(y - centre);
        if (d > band) continue;
        // The opacity falls off as a parabola from the centre. With a band of 16 it is 140 on the
        // centre row, 105 at a distance of 8 and 0 at the edge, where the row is skipped.
        const double alpha = std::clamp(std::nearbyint((1 - (d / band) * (d / band)) * 0.55 * 255), 0.0, 255.0);
        if (alpha <= 0) continue;
        for (int32_t x = 0; x < width; ++x) {
            // The cast makes the index arithmetic run in size_t, so a large picture does not
            // overflow int32_t.
            uint8_t* px = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            px[0] = paint[0];
            px[1] = paint[1];
            px[2] = paint[2];
            px[3] = static_cast<uint8_t>(alpha);
        }
    }
}

// One whole stroke as the engine draws it, without layer buffers, time
// dynamics or build-up, with a wet-paint state of its own.
void Stroke(std::vector<uint8_t>& rgba, int32_t width, int32_t height, std::span<const Point3> points,
            const BrushTip& tip, const Rgba& paint, bool sketchTrail, uint64_t seed) {
    // A tip without a bitmap stamp gets an empty one. The stamp is a named local so that it lives
    // until the draw below has finished.
    const std::vector<uint8_t> stamp = StrokeTraits::BrushBitmapStamp(tip).value_or(std::vector<uint8_t>{});
    StrokeOps::StrokeSettings c = StrokeOps::StrokeSettings::ForTip(tip);
    c.Target = {rgba, width, height, std::nullopt};
    c.Points = points;
    c.Colour = paint;
    // The elapsed time is fixed as well, so the picture does not depend on when it is drawn.
    c.TimeEnabled = false;
    c.BuildUp = false;
    c.BuildUpRate = 20.0f;
    c.ElapsedSeconds = 0.0f;
    c.BitmapStamp = stamp;
    std::vector<PointF> trail;
    std::vector<uint8_t> wetness;
    std::optional<WetPaintState> wet;
    StrokeOps::StrokeState state;
    // The trail is offered only to the Sketch style, and only when the caller asks; the single dab
    // of a tip picture passes false.
    state.SketchTrail = sketchTrail && tip.Style == BrushStyle::Sketch ? &trail : nullptr;
    state.WetnessMap = &wetness;
    state.WetState = &wet;
    Xoshiro256StarStar generator(seed);
    Brng::Scoped(generator, [&](IRng&) { StrokeOps::DrawSpecializedStroke(c, state); });
}

void CheckSize(int32_t width, int32_t height) {
    if (width <= 0) throw ArgumentOutOfRangeError("width");
    if (height <= 0) throw ArgumentOutOfRangeError("height");
}

}  // namespace

// Without card parameters only hardness and size are set, from the two scales, and the rest stays
// at its defaults. With parameters both scales are ignored.
Effective Effective::From(BrushStyle style, float hardnessScale, float sizeScale, const BrushCardParameters* p) {
    Effective e;
    if (!p) {
        e.Hardness = std::clamp(BrushCardDefaults::BaseHardness(style) * hardnessScale, 0.0f, 1.0f);
        e.SizeScale = sizeScale;
        return e;
    }
    e.Hardness = std::clamp(p->Hardness / 100.0f, 0.0f, 1.0f);
    // Size 30 is the neutral scale 1. Size 60 gives 2, while 90 would give 3 and is held at 2.5,
    // so large brushes still fit the picture.
    e.SizeScale = std::clamp(p->Size / 30.0f, 0.05f, 2.5f);
    e.Roundness = std::clamp(p->Roundness / 100.0f, 0.01f, 1.0f);
    e.Angle = p->Angle;
    e.Jitter = std::clamp(p->Jitter, 0.0f, 1.0f);
    e.Scatter = std::clamp(p->Scatter, 0.0f, 1.0f);
    e.TipMask = p->TipMask;
    e.TipMaskWidth = p->TipMaskWidth;
    e.TipMaskHeight = p->TipMaskHeight;
    e.Dynamics = BuildDynamics(*p);
    return e;
}

// Draws on a worker and resumes the render on the user-interface thread,
// unless the cache was detached meanwhile.
class BrushPreviewCache::WorkerAwaiter {
public:
    WorkerAwaiter(std::shared_ptr<Handoff> handoff, std::function<std::vector<uint8_t>()> work)
        : handoff_(std::move(handoff)), work_(std::move(work)) {}

    // Suspending every time means the drawing never runs on the calling thread.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        // Capturing this works because the awaiter is a local of the suspended coroutine, whose
        // frame stays in place until the handle is resumed.
        detail::RunOnWorker([this, waiting] {
            try {
                pixels_ = work_();
            } catch (...) {
                // An exception must not leave the worker function. It is kept here and rethrown by
                // await_resume on the thread that resumes the coroutine.
                error_ = std::current_exception();
            }
            // Once the resume is posted, the coroutine may run and destroy this awaiter while the
            // worker still holds the lock. The local copy keeps the mutex alive until the lock,
            // declared after it, has been released.
            const std::shared_ptr<Handoff> handoff = handoff_;
            std::lock_guard lock(handoff->Lock);
            // Posting under the lock means the dispatcher cannot be detached between the test and
            // the call. After a detach the coroutine is simply never resumed.
            if (handoff->Ui) handoff->Ui->Post([waiting] { waiting.resume(); });
        });
    }
    std::vector<uint8_t> await_resume() {
        if (error_) std::rethrow_exception(error_);
        return std::move(pixels_);
    }

private:
    std::shared_ptr<Handoff> handoff_;
    std::function<std::vector<uint8_t>()> work_;
    std::vector<uint8_t> pixels_;
    std::exception_ptr error_;
};

BrushPreviewCache::BrushPreviewCache(IUiDispatcher& ui) : handoff_(std::make_shared<Handoff>()) { handoff_->Ui = &ui; }

void BrushPreviewCache::Detach() {
    // Waits for a worker that is just posting. Once this returns no worker uses the dispatcher any
    // more, so it has to be called before the dispatcher is destroyed.
    std::lock_guard lock(handoff_->Lock);
    handoff_->Ui = nullptr;
}

BrushPreviewCache::Key BrushPreviewCache::MakeKey(BrushStyle style, uint32_t color, int32_t width, int32_t height,
                                                  bool thumbnail, const EffectivePreview& e) {
    Key key;
    key.Style = style;
    key.Color = color;
    key.Hardness = e.Hardness;
    key.SizeScale = e.SizeScale;
    key.Roundness = e.Roundness;
    key.Angle = e.Angle;
    key.Jitter = e.Jitter;
    key.Scatter = e.Scatter;
    key.Width = width;
    key.Height = height;
    key.Thumbnail = thumbnail;
    // The key holds a hash of the mask instead of its bytes; the length and dimensions are added
    // so that masks of different shape differ even if their hashes agree.
    if (e.TipMask && !e.TipMask->empty()) {
        key.TipMaskHash = Fnv1a64::Hash(*e.TipMask);
        key.TipMaskLength = e.TipMask->size();
        key.TipMaskWidth = e.TipMaskWidth;
        key.TipMaskHeight = e.TipMaskHeight;
    }
    // Text is compared instead of section pointers, so an edited copy of a card with equal
    // settings still finds the cached picture.
    key.Dynamics = DynamicsText(e.Dynamics.get());
    return key;
}

std::vector<uint8_t> BrushPreviewCache::RenderRgba(BrushStyle style, uint32_t color, int32_t width, int32_t height,
                                                   const EffectivePreview& e) {
    CheckSize(width, height);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    // A picture this small stays fully transparent, but it is still a valid result of the
    // requested size.
    if (width <= 2 || height <= 2) return rgba;
    const Rgba paint = Paint(color);
    const bool transport = IsTransportStyle(style);
    if (transport) FillBaseBand(rgba, width, height, paint);
    const std::vector<Point3> points = BuildPath(width, height);
    const bool fixedShape = IsFixedShapeStyle(style);
    // The stroke is a fifth of the picture's height at scale 1, so 12.8 pixels at height 64, and
    // never thinner than 3.
    BrushTip tip = PreviewTip(style, std::max(3.0f, static_cast<float>(height) * 0.2f * e.SizeScale), e,
                              fixedShape ? 1.0f : e.Roundness, fixedShape ? 0.0f : e.Angle);
    tip.Jitter = e.Jitter;
    tip.Scatter = e.Scatter;
    tip.SprayParticleSize = std::max(1.0f, tip.Size * 0.06f);
    tip.SprayDensity = 140;
    tip.SmudgeRate = transport ? 0.7f : 0.0f;
    tip.ColorRate = 0.6f;
    tip.PaintThickness = 0.5f;
    tip.DepletionRate = 0.0f;
    tip.WetnessDeposit = transport ? 0.6f : 0.0f;
    Stroke(rgba, width, height, points, tip, paint, true, Seed(style, color));
    return rgba;
}

std::vector<uint8_t> BrushPreviewCache::RenderTipRgba(BrushStyle style, uint32_t color, int32_t width, int32_t height,
                                                      const EffectivePreview& e) {
    CheckSize(width, height);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    if (width <= 2 || height <= 2) return rgba;
    // One point in the middle at full pressure gives a single dab instead of a stroke.
    const std::array<Point3, 1> points{Point3{width * 0.5f, height * 0.5f, 1.0f}};
    // The dab takes nine tenths of the shorter side, which leaves a margin around it.
    const BrushTip tip = PreviewTip(style, static_cast<float>(std::min(width, height)) * 0.9f, e, e.Roundness, e.Angle);
    Stroke(rgba, width, height, points, tip, Paint(color), false, Seed(style, color));
    return rgba;
}

// Plain functions that hand over the request's task: the key and the
// effective values are built before any coroutine frame exists.
Task<BrushPreviewImagePtr> BrushPreviewCache::GetAsync(BrushStyle style, uint32_t color, int32_t width, int32_t height,
                                                       float hardnessScale, float sizeScale,
                                                       std::shared_ptr<const BrushCardParameters> parameters,
                                                       std::stop_token token) {
    try {
        // A bad size is reported through the returned task, so callers meet it where they await,
        // like a failure of the render itself.
        CheckSize(width, height);
    } catch (...) {
        return Failed(std::current_exception());
    }
    EffectivePreview effective = EffectivePreview::From(style, hardnessScale, sizeScale, parameters.get());
    Key key = MakeKey(style, color, width, height, false, effective);
    return Request(std::move(key), style, color, std::move(effective), std::move(token));
}

Task<BrushPreviewImagePtr> BrushPreviewCache::GetTipThumbnailAsync(
    BrushStyle style, uint32_t color, std::shared_ptr<const BrushCardParameters> parameters, std::stop_token token) {
    EffectivePreview effective = EffectivePreview::From(style, 1.0f, 1.0f, parameters.get());
    // The thumbnail flag is part of the key because a stroke preview of the same size and settings
    // is a different picture.
    Key key = MakeKey(style, color, TipThumbnailSize.Width, TipThumbnailSize.Height, true, effective);
    return Request(std::move(key), style, color, std::move(effective), std::move(token));
}

Task<BrushPreviewImagePtr> BrushPreviewCache::Failed(std::exception_ptr error) {
    std::rethrow_exception(error);
    // This line is never reached, but its co_return is what makes the function a coroutine, so the
    // exception above ends up in the task instead of being thrown at the caller.
    co_return nullptr;
}

// The coroutines below keep locks and early returns out of their bodies:
// the bookkeeping lives in the plain functions they call.
Task<BrushPreviewImagePtr> BrushPreviewCache::Request(Key key, BrushStyle style, uint32_t color,
                                                      EffectivePreview effective, std::stop_token token) {
    // A cached picture is returned without looking at the token.
    BrushPreviewImagePtr image = LookUp(key);
    if (!image) {
        Task<BrushPreviewImagePtr> render = RenderFor(key, style, color, std::move(effective));
        image = co_await render;
        // Cancelling affects only this waiter. The render has run to its end and its picture is
        // stored, so others who joined it and later requests still get it.
        if (token.stop_requested()) throw OperationCanceledError();
    }
    co_return image;
}

BrushPreviewImagePtr BrushPreviewCache::LookUp(const Key& key) {
    std::lock_guard lock(sync_);
    auto hit = cache_.find(key);
    if (hit == cache_.end()) return nullptr;
    // Reading counts as use: the higher clock value moves the picture to the back of the eviction
    // order.
    hit->second.LastUse = ++usageClock_;
    return hit->second.Image;
}

Task<BrushPreviewImagePtr> BrushPreviewCache::RenderFor(const Key& key, BrushStyle style, uint32_t color,
                                                        EffectivePreview effective) {
    {
        std::lock_guard lock(sync_);
        // Returning the task that is already running lets several requests for one key share a
        // single drawing.
        if (auto running = inFlight_.find(key); running != inFlight_.end()) return running->second;
    }
    // Requests come from the user-interface thread only, so nothing can
    // start the same render between the lookup and here.
    renderCount_.fetch_add(1);
    // Started without holding sync_, because Store and Forget take that lock themselves. The
    // shared pointer keeps the cache alive until the render is done, and Render takes the key by
    // value because its frame can outlive the caller's.
    Task<BrushPreviewImagePtr> render = Render(shared_from_this(), key, style, color, std::move(effective));
    std::lock_guard lock(sync_);
    // A finished render has already removed its key, so recording it now would leave an entry that
    // nothing clears.
    if (!render.IsCompleted()) inFlight_.emplace(key, render);
    return render;
}

Task<BrushPreviewImagePtr> BrushPreviewCache::Render(std::shared_ptr<BrushPreviewCache> self, Key key, BrushStyle style,
                                                     uint32_t color, EffectivePreview effective) {
    const int32_t width = key.Width, height = key.Height;
    const bool thumbnail = key.Thumbnail;
    std::vector<uint8_t> pixels;
    std::exception_ptr failure;
    // A named awaiter: GCC 12 mishandles a temporary one whose resumption
    // throws inside a try block (it destroys the captured values twice).
    WorkerAwaiter drawing(self->handoff_, [=] {
        // The worker uses copies of the values captured by the lambda, not the coroutine's own
        // variables.
        return thumbnail ? RenderTipRgba(style, color, width, height, effective)
                         : RenderRgba(style, color, width, height, effective);
    });
    try {
        pixels = co_await drawing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Forgotten, so the next request tries again.
        self->Forget(key);
        std::rethrow_exception(failure);
    }
    co_return self->Store(key, std::move(pixels));
}

void BrushPreviewCache::Forget(const Key& key) {
    std::lock_guard lock(sync_);
    inFlight_.erase(key);
}

BrushPreviewImagePtr BrushPreviewCache::Store(const Key& key, std::vector<uint8_t> pixels) {
    // The image is built before the lock is taken, which keeps the locked part short.
    auto image = std::make_shared<BrushPreviewImage>(BrushPreviewImage{key.Width, key.Height, std::move(pixels)});
    const int64_t bytes = static_cast<int64_t>(key.Width) * key.Height * 4;
    std::lock_guard lock(sync_);
    // If the key is already present, its bytes are taken off first; otherwise the replaced picture
    // would be counted twice.
    if (auto old = cache_.find(key); old != cache_.end()) residentBytes_ -= old->second.ByteCount;
    cache_[key] = CachedPreview{image, bytes, ++usageClock_};
    residentBytes_ += bytes;
    // Adding the picture and removing the in-flight entry happen under one lock, so no one sees
    // the key in neither table.
    inFlight_.erase(key);
    EvictToBudget();
    return image;
}

// The caller must hold sync_. With a budget of 1,048,576 and three pictures of 400,000 bytes each,
// the total of 1,200,000 is too high; dropping the oldest leaves 800,000 and the loop stops. A
// picture just stored has the highest use value and goes last. Evicted pictures stay valid for
// whoever still holds their pointer.
void BrushPreviewCache::EvictToBudget() {
    if (residentBytes_ <= byteBudget_) return;
    std::vector<std::pair<int64_t, Key>> byAge;
    // The keys are copied because erasing an entry would invalidate references into the map.
    for (const auto& [key, entry] : cache_) byAge.emplace_back(entry.LastUse, key);
    std::sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [lastUse, key] : byAge) {
        if (residentBytes_ <= byteBudget_) break;
        auto entry = cache_.find(key);
        residentBytes_ -= entry->second.ByteCount;
        cache_.erase(entry);
        ++evictionCount_;
    }
}

void BrushPreviewCache::InvalidateAll() {
    std::lock_guard lock(sync_);
    // Running renders are left alone, so their pictures enter the emptied cache when they finish.
    // The clock can restart at zero because no entry with an older value remains.
    cache_.clear();
    residentBytes_ = 0;
    usageClock_ = 0;
}

void BrushPreviewCache::ResetForTesting() {
    InvalidateAll();
    evictionCount_ = 0;
}

void BrushPreviewCache::SetByteBudget(int64_t value) {
    // The smallest accepted value is 1,048,576 bytes, the size of one 512 by 512 picture. A lower
    // budget evicts nothing here; it takes effect when the next picture is stored.
    if (value < (1 << 20))
        throw ArgumentOutOfRangeError("value", "The brush preview budget must be at least one mebibyte.");
    byteBudget_ = value;
}

size_t BrushPreviewCache::ResidentCount() const {
    std::lock_guard lock(sync_);
    return cache_.size();
}

size_t BrushPreviewCache::InFlightCount() const {
    std::lock_guard lock(sync_);
    return inFlight_.size();
}

}  // namespace zamo
