/*
 * Exercises LayerEffect: its defaults, its change notifications, its cloning and its revision
 * stamps. A setter compares the new value with the stored one and, if they differ, stores it,
 * takes a new revision and then raises PropertyChanged with the property's name. Several tests
 * walk VisitProperties, which passes each property's name, getter and setter to a generic lambda,
 * with Different supplying a changed value of the right type. Equality depends on the type, so
 * floats, contours and pixel sources have cases of their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "document/Contours.h"
#include "document/LayerEffect.h"

namespace zamo {
namespace {

// Records every notification an effect raises.
struct Recorder {
    // The handler captures this, so a Recorder has to stay where it was built. The tests declare
    // it after the effect, so it is destroyed first.
    explicit Recorder(LayerEffect& effect)
        : subscription(effect.PropertyChanged,
                       [this](const LayerEffect&, std::string_view name) { names.emplace_back(name); }) {}
    // Must stay declared before subscription: members are built in this order and destroyed in
    // reverse, so the list exists for as long as the handler may write to it.
    std::vector<std::string> names;
    ScopedSubscription subscription;
};

// A value that differs from `v` under the effect's equality rule (`v` of a
// new effect for the shared objects, which are all absent then).
template <typename T>
T Different(const T& v) {
    // The bool branch has to come before the integral one, because bool is an integral type and
    // true + 1 would convert back to true. Flipping the low bit of a colour byte cannot overflow:
    // 0 becomes 1 and 255 becomes 254. A property of a new type needs a branch of its own.
    if constexpr (std::is_same_v<T, std::string>)
        return v + "x";
    else if constexpr (std::is_same_v<T, bool>)
        return !v;
    else if constexpr (std::is_floating_point_v<T> || std::is_integral_v<T>)
        return v + 1;
    else if constexpr (std::is_enum_v<T>)
        return static_cast<T>(static_cast<std::underlying_type_t<T>>(v) + 1);
    else if constexpr (std::is_same_v<T, Rgba>)
        return Rgba{static_cast<uint8_t>(v[0] ^ 1), v[1], v[2], v[3]};
    else if constexpr (std::is_same_v<T, ContourPtr>)
        return Contours::LinearContour();
    else if constexpr (std::is_same_v<T, GradientPtr>)
        return std::make_shared<const GradientDef>();
    else if constexpr (std::is_same_v<T, PixelSourcePtr>)
        return std::make_shared<const EffectPixelSource>(EffectPixelSource{{7}, 1, 1});
}

TEST(LayerEffectTest, NewEffectIsADisabledDropShadow) {
    const LayerEffect e;
    EXPECT_EQ(e.Kind(), "DropShadow");
    EXPECT_FALSE(e.Enabled());
    EXPECT_EQ(e.BlendMode(), BlendMode::Normal);
    EXPECT_EQ(e.Opacity(), 0);
    EXPECT_EQ(e.LightZ(), 1);
    EXPECT_EQ(e.Range(), 50);
    EXPECT_EQ(e.HighlightBlend(), BlendMode::Screen);
    EXPECT_EQ(e.ShadowBlend(), BlendMode::Multiply);
    EXPECT_EQ(e.HighlightOpacity(), 0.75f);
    EXPECT_EQ(e.ShadowOpacity(), 0.75f);
    EXPECT_EQ(e.TextureScale(), 100);
    EXPECT_EQ(e.TextureDepth(), 100);
    EXPECT_TRUE(e.TextureAlign());
    EXPECT_TRUE(e.AlignWithLayer());
    EXPECT_EQ(e.Color(), (Rgba{0, 0, 0, 0}));
    // These starting values are not those of the style records: BevelEmbossStyle starts with
    // transparent highlight and shadow colours, and StrokeStyle with the position "Center" rather
    // than Inside.
    EXPECT_EQ(e.HighlightColor(), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(e.ShadowColor(), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(e.Position(), StrokePosition::Inside);
    EXPECT_EQ(e.Style(), BevelStyle::InnerBevel);
    EXPECT_FALSE(e.Contour());
    EXPECT_FALSE(e.PatternSource());
    EXPECT_EQ(e.PropertyChanged.Count(), 0u);
}

TEST(LayerEffectTest, EverySetterRaisesItsOwnNameOnceAfterStoring) {
    size_t count = 0;
    LayerEffect::VisitProperties([&](std::string_view name, auto getter, auto setter) {
        ++count;
        // A new effect for each property keeps the shared objects null, as Different expects, and
        // keeps one property's change out of the next one's check.
        LayerEffect effect;
        const auto value = Different((effect.*getter)());
        bool sawNewValue = false;
        std::vector<std::string> names;
        ScopedSubscription subscription(effect.PropertyChanged, [&](const LayerEffect& sender, std::string_view n) {
            names.emplace_back(n);
            // Reading the value back through the sender inside the handler shows that it was
            // stored before the notification went out.
            sawNewValue = &sender == &effect && (sender.*getter)() == value;
        });
        (effect.*setter)(value);
        EXPECT_EQ(names, std::vector<std::string>{std::string(name)}) << name;
        EXPECT_TRUE(sawNewValue) << name;
        (effect.*setter)(value);
        // Still one name after the second call, since setting an equal value is no change.
        EXPECT_EQ(names.size(), 1u) << name << " raised again for the same value";
    });
    // A property absent from VisitProperties would be skipped silently by the loops, so the total
    // is pinned. Adding a property means raising this number.
    EXPECT_EQ(count, 58u);
}

TEST(LayerEffectTest, FloatChangeRule) {
    LayerEffect effect;
    Recorder recorder(effect);
    effect.SetOpacity(0.5f);
    recorder.names.clear();

    effect.SetOpacity(0.5f);
    EXPECT_TRUE(recorder.names.empty());
    effect.SetOpacity(0.6f);
    EXPECT_EQ(recorder.names, std::vector<std::string>{"Opacity"});

    recorder.names.clear();
    // NaN differs from itself under ==, so a plain comparison would announce both calls. The
    // setter treats two NaNs as equal, and just the first call counts.
    effect.SetAngle(std::numeric_limits<float>::quiet_NaN());
    effect.SetAngle(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(recorder.names, std::vector<std::string>{"Angle"});

    // -0 equals the stored 0: nothing is stored.
    recorder.names.clear();
    effect.SetDistance(-0.0f);
    EXPECT_TRUE(recorder.names.empty());
    // Needs signbit, because -0 == 0 is true and a plain comparison could not tell which zero is
    // stored.
    EXPECT_FALSE(std::signbit(effect.Distance()));
}

TEST(LayerEffectTest, ChangeRuleByType) {
    LayerEffect effect;
    Recorder recorder(effect);

    // The text is put together at run time, so it matches the default kind by content and not by
    // address.
    effect.SetKind(std::string("Drop") + "Shadow");
    // Colours are values: a new colour with the same bytes is no change.
    effect.SetColor(Rgba{0, 0, 0, 0});
    EXPECT_TRUE(recorder.names.empty());

    // Contours and gradients are shared objects compared by identity.
    const ContourPtr contour = Contours::LinearContour("Cone");
    // Three calls give two notifications: null to contour, the same pointer again (silent), then
    // an equal contour in a new object.
    effect.SetContour(contour);
    effect.SetContour(contour);
    effect.SetContour(Contours::LinearContour("Cone"));
    EXPECT_EQ(recorder.names, (std::vector<std::string>{"Contour", "Contour"}));

    // Pixel sources compare by value.
    recorder.names.clear();
    // Four calls give three notifications: the second source has the same bytes as the first and
    // is silent, the third differs in its last byte, and null differs from any source.
    effect.SetPatternSource(std::make_shared<const EffectPixelSource>(EffectPixelSource{{1, 2, 3, 4}, 1, 1}));
    effect.SetPatternSource(std::make_shared<const EffectPixelSource>(EffectPixelSource{{1, 2, 3, 4}, 1, 1}));
    effect.SetPatternSource(std::make_shared<const EffectPixelSource>(EffectPixelSource{{1, 2, 3, 5}, 1, 1}));
    effect.SetPatternSource(nullptr);
    EXPECT_EQ(recorder.names, (std::vector<std::string>{"PatternSource", "PatternSource", "PatternSource"}));
}

TEST(LayerEffectTest, SettersDoNotValidate) {
    LayerEffect effect;
    // Values outside the usual range are stored as given, so code that reads an effect cannot
    // assume a range.
    effect.SetOpacity(-3);
    effect.SetStyle(static_cast<BevelStyle>(99));
    effect.SetSource(-7);
    EXPECT_EQ(effect.Opacity(), -3);
    EXPECT_EQ(static_cast<int>(effect.Style()), 99);
    EXPECT_EQ(effect.Source(), -7);
}

TEST(LayerEffectTest, HandlersRunInSubscriptionOrderUntilUnsubscribed) {
    LayerEffect effect;
    std::vector<int> calls;
    const SubscriptionToken first =
        effect.PropertyChanged.Subscribe([&](const LayerEffect&, std::string_view) { calls.push_back(1); });
    // The returned token is dropped, yet the handler stays subscribed; a plain token does not end
    // the subscription when it goes away.
    effect.PropertyChanged.Subscribe([&](const LayerEffect&, std::string_view) { calls.push_back(2); });
    effect.SetSize(4);
    EXPECT_TRUE(effect.PropertyChanged.Unsubscribe(first));
    effect.SetSize(5);
    // Size 4 reaches both handlers (1, 2), and size 5 just the second (2).
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

TEST(LayerEffectTest, CloneWithAngleCopiesEverythingButTheAngleSilently) {
    LayerEffect source;
    source.SetKind("Satin");
    source.SetAngle(120);
    source.SetColor({10, 20, 30, 255});
    source.SetContour(Contours::LinearContour());
    source.SetTextureSource(std::make_shared<const EffectPixelSource>(EffectPixelSource{{9}, 1, 1}));
    source.SetUseGlobalLight(true);
    Recorder recorder(source);

    const std::shared_ptr<LayerEffect> copy = source.CloneWithAngle(30);
    EXPECT_EQ(copy->Angle(), 30);
    EXPECT_EQ(source.Angle(), 120);
    EXPECT_TRUE(recorder.names.empty());
    // Handlers are not copied: the source keeps its one subscriber and the clone starts with none,
    // so whoever listens to the source hears nothing of the clone.
    EXPECT_EQ(source.PropertyChanged.Count(), 1u);
    EXPECT_EQ(copy->PropertyChanged.Count(), 0u);
    EXPECT_EQ(copy->Contour(), source.Contour());  // shared, not duplicated
    EXPECT_EQ(copy->TextureSource(), source.TextureSource());

    LayerEffect::VisitProperties([&](std::string_view name, auto getter, auto) {
        if (name != "Angle") {
            EXPECT_TRUE((*copy.*getter)() == (source.*getter)()) << name;
        }
    });
}

TEST(LayerEffectTest, RevisionRisesWithEveryStoredChangeBeforeItIsAnnounced) {
    const uint64_t before = LayerEffect::LatestRevision();
    LayerEffect effect;
    // The latest revision is shared by all effects, and a new effect already takes a higher stamp
    // on construction.
    EXPECT_GT(effect.Revision(), before);
    LayerEffect::VisitProperties([&](std::string_view name, auto getter, auto setter) {
        const uint64_t stamp = LayerEffect::LatestRevision();
        uint64_t seenByHandler = 0;
        ScopedSubscription subscription(effect.PropertyChanged, [&](const LayerEffect& sender, std::string_view) {
            seenByHandler = sender.Revision();
        });
        (effect.*setter)(Different((effect.*getter)()));
        EXPECT_GT(effect.Revision(), stamp) << name;
        // The handler sees the final revision, so the stamp is taken before the notification and
        // not again after it.
        EXPECT_EQ(seenByHandler, effect.Revision()) << name;
        const uint64_t changed = effect.Revision();
        (effect.*setter)((effect.*getter)());
        EXPECT_EQ(effect.Revision(), changed) << name << " moved for the same value";
    });
    const uint64_t stamp = LayerEffect::LatestRevision();
    // The clone takes a fresh stamp instead of copying the source's.
    EXPECT_GT(effect.CloneWithAngle(5)->Revision(), stamp);
}

}  // namespace
}  // namespace zamo
