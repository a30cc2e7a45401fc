/*
 * Keeps the editor's controls in step with the brush card, an immutable object held by the brush
 * view model and made of optional sections. LoadImportedDynamics copies a card into the
 * properties; the Apply…Edit methods and the section switches go the other way, copying the card,
 * replacing one section and handing the new object to PublishCardExtras. The loading flag keeps
 * these directions apart, so filling the controls does not publish edits. A dialog session
 * remembers the card it began with, and cancelling puts that object back. The pen pressure curve
 * takes a separate path and is kept in the preferences.
 */
#include <algorithm>
#include <cmath>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "shell/brush/BrushCardsViewModel.h"
#include "shell/brush/BrushDialogHost.h"
#include "shell/brush/BrushDynamicsViewModel.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/settings/AppPreferencesData.h"
#include "shell/startup/ApplicationDialogHost.h"

namespace zamo {

namespace {

// Points at one of the card's shared section members, which lets a single template read or replace
// whichever section it is given.
template <typename T>
using Section = std::shared_ptr<const T> BrushCardParameters::*;

// The copy is shallow: sections other than `field` stay shared with the old card, which works
// because they are const and replaced, not modified. A null `section` removes that section from
// the new card.
template <typename T>
std::shared_ptr<const BrushCardParameters> With(const BrushCardParameters& p, Section<T> field,
                                                std::shared_ptr<const T> section) {
    auto copy = std::make_shared<BrushCardParameters>(p);
    (*copy).*field = std::move(section);
    return copy;
}

// The section with its flag set or cleared; a missing one starts from its
// defaults, so switching off keeps what was there for switching on again.
template <typename T>
std::shared_ptr<const BrushCardParameters> Switched(const BrushCardParameters& p, Section<T> field, bool enabled) {
    // The current section may also be held by older cards, such as the session snapshot, so it is
    // copied before its flag is written.
    const std::shared_ptr<const T>& current = p.*field;
    auto next = current ? std::make_shared<T>(*current) : std::make_shared<T>();
    next->Enabled = enabled;
    // T is named explicitly because `next` points to a non-const T, which would not match the
    // const section type in deduction.
    return With<T>(p, field, next);
}

// A null card or an absent section counts as off. A section type without an Enabled member counts
// as on as soon as it is present.
template <typename T>
bool IsOn(const BrushCardParameters* p, Section<T> field) {
    if (!p || !(p->*field)) return false;
    // The test is made at compile time for each T, so the branch that reads Enabled is not
    // compiled for section types that lack it.
    if constexpr (requires(const T& s) { s.Enabled; }) {
        return (p->*field)->Enabled;
    } else {
        return true;
    }
}

// A copy of the card with its section rewritten by write; none when the
// section cannot be edited (missing, or switched off).
template <typename T, typename Write>
std::shared_ptr<const BrushCardParameters> Edited(const std::shared_ptr<const BrushCardParameters>& extras,
                                                  Section<T> field, Write&& write) {
    // PublishCardExtras ignores a null card, so an edit to a section that is off or absent ends
    // here without publishing anything.
    if (!IsOn(extras.get(), field)) return nullptr;
    // Starting from a full copy keeps the fields that `write` does not touch at their stored
    // values.
    auto copy = std::make_shared<T>(*((*extras).*field));
    write(*copy);
    return With<T>(*extras, field, std::move(copy));
}

// NaN needs its own case because its comparisons are all false and std::clamp would hand it back
// unchanged; it becomes the low bound instead. The range is applied in double, before narrowing to
// float.
float Clamped(double value, double low, double high) {
    return static_cast<float>(std::isnan(value) ? low : std::clamp(value, low, high));
}

// Turns a control's number into a whole count from 1 to 16. In the default rounding mode halves go
// to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Huge values are dealt with before the
// cast, since converting an out-of-range double to an integer is undefined: 1e12 returns 16 at
// once, and -1e12 is raised to -1 and then clamped to 1.
int32_t CountOf(double value) {
    if (std::isnan(value)) return 1;
    if (value >= 2147483648.0) return 16;
    return std::clamp(static_cast<int32_t>(std::max(std::nearbyint(value), -1.0)), 1, 16);
}

// Widens before multiplying and does not round, so 0.25 gives 25 while 0.1f gives slightly more
// than 10.
double Percent(float unit) { return static_cast<double>(unit) * 100.0; }

// The member names of the modes and their text keys, in value order.
struct ModeName {
    // Shown as it stands when the translation for Key is not available.
    std::string_view Member;
    std::string_view Key;
};
// Row order must match DualBrushModes(): the same index picks the displayed name here and the mode
// value there, so a row moved in one list alone would store a different mode from the one shown.
constexpr std::array<ModeName, 10> ModeNames = {{
    {"Multiply", "Ui.ModeMultiply"},
    {"Subtract", "Ui.ModeSubtract"},
    {"Darken", "Ui.ModeDarken"},
    {"Overlay", "Ui.ModeOverlay"},
    {"ColorDodge", "Ui.ModeColorDodge"},
    {"ColorBurn", "Ui.ModeColorBurn"},
    {"LinearBurn", "Ui.ModeLinearBurn"},
    {"HardMix", "Ui.ModeHardMix"},
    {"LinearHeight", "Ui.ModeLinearHeight"},
    {"Height", "Ui.ModeHeight"},
}};

}  // namespace

#define ZAMO_COMMAND_OWNER BrushDynamicsViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_BRUSH_DYNAMICS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

BrushDynamicsViewModel::BrushDynamicsViewModel(EditorContext& context) : FeatureViewModel(context) {
    context.Offer<BrushDynamicsViewModel>(*this);
}

// Looked up on each call, so the constructor does not need the brush view model to exist yet.
BrushViewModel& BrushDynamicsViewModel::Brush() const { return Context().Get<BrushViewModel>(); }

// May be null when there is no card. Since edits replace the card and do not change it in place, a
// pointer obtained here keeps describing the state at the time of the call.
std::shared_ptr<const BrushCardParameters> BrushDynamicsViewModel::CardParameters() const {
    return Brush().BrushCardExtras();
}

// False while properties are being filled by code, either by LoadImportedDynamics or by the brush
// view model applying a card. Without this check, a property set halfway through a load could
// write a mix of old and new values back to the card.
bool BrushDynamicsViewModel::CanEditDynamics() const {
    return !loadingImportedDynamics_ && !Brush().IsApplyingBrushCard();
}

BrushDynamicsViewModel::~BrushDynamicsViewModel() = default;

// Position in this array is the value of DualBrushModeIndex. Loading searches it to turn a mode
// into an index, and ApplyDualBrushEdit indexes it to go back; Overlay, for example, is 3 both
// ways.
const std::array<BrushMaskMode, 10>& BrushDynamicsViewModel::DualBrushModes() {
    static const std::array<BrushMaskMode, 10> modes = {
        BrushMaskMode::Multiply,     BrushMaskMode::Subtract,  BrushMaskMode::Darken,     BrushMaskMode::Overlay,
        BrushMaskMode::ColorDodge,   BrushMaskMode::ColorBurn, BrushMaskMode::LinearBurn, BrushMaskMode::HardMix,
        BrushMaskMode::LinearHeight, BrushMaskMode::Height};
    return modes;
}

// For sections whose values run from 0 to 1: 35 gives 0.35, 150 gives 1, and a negative number or
// NaN gives 0.
float BrushDynamicsViewModel::PercentToUnit(double percent) { return Clamped(percent / 100.0, 0.0, 1.0); }

// Scatter may go up to 1000 percent, so 250 is kept as 2.5 where PercentToUnit would cut it to 1.
float BrushDynamicsViewModel::PercentToScatterUnit(double percent) { return Clamped(percent / 100.0, 0.0, 10.0); }

std::vector<std::string> BrushDynamicsViewModel::BuildDualBrushModeNames() const {
    std::vector<std::string> names;
    for (const ModeName& mode : ModeNames) {
        std::string text = Context().Translations().GetString(mode.Key);
        // A blank text or the key handed back unchanged is taken as no translation, so
        // "Ui.ModeHardMix" coming back as itself is listed as "HardMix".
        names.push_back(IsNullOrWhiteSpace(text) || text == mode.Key ? std::string(mode.Member) : std::move(text));
    }
    return names;
}

void BrushDynamicsViewModel::RefreshDualBrushModeNames() {
    // The language subscription is made on the first call only. Its callback runs this same
    // method, and the flag stops each language change from subscribing again.
    if (!modeNamesHooked_) {
        modeNamesLanguage_ =
            ScopedSubscription(Context().Translations().LanguageChanged, [this] { RefreshDualBrushModeNames(); });
        modeNamesHooked_ = true;
    }
    modeNames_ = BuildDualBrushModeNames();
    OnPropertyChanged("DualBrushModeNames");
}

// Builds the list on first read, without announcing a change. A built list has ten entries, so
// empty can only mean not built yet.
const std::vector<std::string>& BrushDynamicsViewModel::DualBrushModeNames() {
    if (modeNames_.empty()) modeNames_ = BuildDualBrushModeNames();
    return modeNames_;
}

// Fills every control from `p`, using a default wherever the card or a section is absent so that
// no value of the previous card stays on show. The card itself is not stored here; the caller has
// to set it on the brush view model.
void BrushDynamicsViewModel::LoadImportedDynamics(const std::shared_ptr<const BrushCardParameters>& p) {
    loadingImportedDynamics_ = true;
    try {
        // Raw pointers are enough for these reads because `p` owns the card, and through it the
        // sections, for the whole call.
        const BrushShapeDynamics* shape = p ? p->ShapeDynamics.get() : nullptr;
        const BrushTransfer* transfer = p ? p->Transfer.get() : nullptr;
        const BrushScattering* scattering = p ? p->Scattering.get() : nullptr;
        const BrushTexture* texture = p ? p->Texture.get() : nullptr;
        const DualBrushSettings* dual = p ? p->DualBrush.get() : nullptr;
        const BrushColorDynamics* color = p ? p->ColorDynamics.get() : nullptr;
        const BrushPose* pose = p ? p->Pose.get() : nullptr;
        const BrushSmoothing* smoothing = p ? p->Smoothing.get() : nullptr;
        const BrushMixerSettings* mixer = p ? p->Mixer.get() : nullptr;
        SetShapeSizeJitter(shape ? Percent(shape->SizeDynamic.Jitter) : 0);
        SetShapeAngleJitter(shape ? Percent(shape->AngleDynamic.Jitter) : 0);
        SetShapeRoundnessJitter(shape ? Percent(shape->RoundnessDynamic.Jitter) : 0);
        SetShapeMinimumDiameter(shape ? Percent(shape->SizeDynamic.Minimum) : 0);
        SetTransferOpacityJitter(transfer ? Percent(transfer->OpacityDynamic.Jitter) : 0);
        SetTransferFlowJitter(transfer ? Percent(transfer->FlowDynamic.Jitter) : 0);
        SetScatteringScatter(scattering ? Percent(scattering->ScatterDynamic.Jitter) : 0);
        // A stored count outside 1 to 16 is brought into range for the control; the card keeps its
        // own number until an edit is published.
        SetScatteringCount(scattering ? std::clamp(scattering->Count, 1, 16) : 1);
        SetTextureScale(texture ? Percent(texture->Scale) : 100);
        SetTextureDepth(texture ? Percent(texture->Depth) : 100);
        SetTextureDepthJitter(texture ? Percent(texture->DepthDynamic.Jitter) : 0);
        SetTextureBrightness(texture ? Percent(texture->Brightness) : 0);
        SetTextureContrast(texture ? Percent(texture->Contrast) : 0);
        SetTextureInvert(texture ? texture->Invert : false);
        // The size is carried over as it is, with no percent conversion; ApplyDualBrushEdit treats
        // it the same way.
        SetDualBrushSize(dual ? dual->Size : 20);
        int32_t modeIndex = 0;
        if (dual) {
            const auto& modes = DualBrushModes();
            const auto found = std::find(modes.begin(), modes.end(), dual->Mode);
            // A mode that is not in the list selects index 0, Multiply, so the index stays valid.
            modeIndex = found == modes.end() ? 0 : static_cast<int32_t>(found - modes.begin());
        }
        SetDualBrushModeIndex(modeIndex);
        SetColorHueJitter(color ? Percent(color->HueJitter) : 0);
        SetColorSaturationJitter(color ? Percent(color->SaturationJitter) : 0);
        SetColorBrightnessJitter(color ? Percent(color->BrightnessJitter) : 0);
        SetColorPerTip(color ? color->ApplyPerTip : true);
        SetPoseTiltX(pose ? pose->TiltX : 0);
        SetPoseTiltY(pose ? pose->TiltY : 0);
        SetPoseRotation(pose ? pose->Rotation : 0);
        SetPosePressure(pose ? Percent(pose->Pressure) : 100);
        SetPoseOverrideTilt(pose ? pose->OverrideTilt : false);
        SetPoseOverrideRotation(pose ? pose->OverrideRotation : false);
        SetPoseOverridePressure(pose ? pose->OverridePressure : false);
        SetSmoothingAmount(smoothing ? Percent(smoothing->Amount) : 0);
        SetSmoothingPulledString(smoothing ? smoothing->PulledString : false);
        SetSmoothingCatchUp(smoothing ? smoothing->CatchUp : true);
        SetSmoothingCatchUpOnEnd(smoothing ? smoothing->CatchUpOnEnd : true);
        SetSmoothingAdjustForZoom(smoothing ? smoothing->AdjustForZoom : true);
        SetMixerWet(mixer ? Percent(mixer->Wet) : 50);
        SetMixerLoad(mixer ? Percent(mixer->Load) : 50);
        SetMixerMix(mixer ? Percent(mixer->Mix) : 50);
        SetMixerFlow(mixer ? Percent(mixer->Flow) : 100);
        SetMixerSampleAllLayers(mixer ? mixer->SampleAllLayers : false);

        // The values above were loaded whether or not a section is on, so a section that is
        // switched off still shows its stored settings while its switch reads off.
        SetShapeDynamicsEnabled(IsOn(p.get(), &BrushCardParameters::ShapeDynamics));
        SetScatteringEnabled(IsOn(p.get(), &BrushCardParameters::Scattering));
        SetTextureEnabled(IsOn(p.get(), &BrushCardParameters::Texture));
        SetDualBrushEnabled(IsOn(p.get(), &BrushCardParameters::DualBrush));
        SetColorDynamicsEnabled(IsOn(p.get(), &BrushCardParameters::ColorDynamics));
        SetTransferEnabled(IsOn(p.get(), &BrushCardParameters::Transfer));
        SetPoseEnabled(IsOn(p.get(), &BrushCardParameters::Pose));
        SetSmoothingEnabled(IsOn(p.get(), &BrushCardParameters::Smoothing));
        // For locks and mixer, being present is what counts as on; they are added to or removed
        // from the card instead of being flagged.
        SetLocksEnabled(p && p->Locks);
        SetMixerEnabled(p && p->Mixer);

        // Replaces the remembered locks and mixer, with null if this card has none. Otherwise
        // switching a section on could bring in settings left from the card loaded before.
        sectionLocks_ = p && p->Locks ? std::make_shared<BrushSectionLocks>(*p->Locks) : nullptr;
        sectionMixer_ = p && p->Mixer ? std::make_shared<BrushMixerSettings>(*p->Mixer) : nullptr;
        RefreshDualBrushModeNames();
    } catch (...) {
        // If the flag stayed set after a failure, CanEditDynamics would refuse every later edit.
        loadingImportedDynamics_ = false;
        throw;
    }
    loadingImportedDynamics_ = false;
    // The derived properties read the brush view model's current card, not `p`, so that card must
    // already be in place when this runs.
    NotifySectionState();
}

// The common last step of edits and switches. A null card means there is nothing to publish.
// `notify` is true for switches, which can change the Has, Missing or Locked properties, and false
// for value edits, which leave those as they were.
void BrushDynamicsViewModel::PublishCardExtras(std::shared_ptr<const BrushCardParameters> extras, bool notify) {
    if (!extras) return;
    // The card is stored first because listeners to the notifications that follow read it back
    // through CardParameters.
    Brush().SetBrushCardExtras(std::move(extras));
    if (notify) NotifySectionState();
    Brush().CardParametersEdited();
}

// Writes all of the section's controls at once, whichever of them changed. The other Apply…Edit
// methods follow the same pattern: stop while loading, rewrite a copy of one section, publish
// without section notifications.
void BrushDynamicsViewModel::ApplyShapeDynamicsEdit() {
    if (!CanEditDynamics()) return;
    PublishCardExtras(Edited(CardParameters(), &BrushCardParameters::ShapeDynamics,
                             [this](BrushShapeDynamics& s) {
                                 s.SizeDynamic.Jitter = PercentToUnit(ShapeSizeJitter());
                                 s.AngleDynamic.Jitter = PercentToUnit(ShapeAngleJitter());
                                 s.RoundnessDynamic.Jitter = PercentToUnit(ShapeRoundnessJitter());
                                 s.SizeDynamic.Minimum = PercentToUnit(ShapeMinimumDiameter());
                             }),
                      false);
}

void BrushDynamicsViewModel::ApplyTransferEdit() {
    if (!CanEditDynamics()) return;
    PublishCardExtras(Edited(CardParameters(), &BrushCardParameters::Transfer,
                             [this](BrushTransfer& s) {
                                 s.OpacityDynamic.Jitter = PercentToUnit(TransferOpacityJitter());
                                 s.FlowDynamic.Jitter = PercentToUnit(TransferFlowJitter());
                             }),
                      false);
}

void BrushDynamicsViewModel::ApplyScatteringEdit() {
    if (!CanEditDynamics()) return;
    PublishCardExtras(Edited(CardParameters(), &BrushCardParameters::Scattering,
                             [this](BrushScattering& s) {
                                 // Uses the wider scatter range, so 1000 percent is stored as 10.
                                 s.ScatterDynamic.Jitter = PercentToScatterUnit(ScatteringScatter());
                                 s.Count = CountOf(ScatteringCount());
                             }),
                      false);
}

void BrushDynamicsViewModel::ApplyTextureEdit() {
    if (!CanEditDynamics()) return;
    PublishCardExtras(Edited(CardParameters(), &BrushCardParameters::Texture,
                             [this](BrushTexture& s) {
                                 // The lower bound is 0.01, not 0, so a scale control at 0 still
                                 // stores one percent and the texture scale cannot become zero.
                                 s.Scale = Clamped(TextureScale() / 100.0, 0.01, 10.0);
                                 s.Depth = Clamped(TextureDepth() / 100.0, 0.0, 1.0);
                                 s.DepthDynamic.Jitter = PercentToUnit(TextureDepthJitter());
                                 // Brightness and contrast are signed: -50 is stored as -0.5, and
                                 // anything beyond plus or minus 100 is cut to plus or minus 1.
                                 s.Brightness = Clamped(TextureBrightness() / 100.0, -1.0, 1.0);
                                 s.Contrast = Clamped(TextureContrast() / 100.0, -1.0, 1.0);
                                 s.Invert = TextureInvert();
                             }),
                      false);
}

void BrushDynamicsViewModel::ApplyDualBrushEdit() {
    if (!CanEditDynamics()) return;
    PublishCardExtras(Edited(CardParameters(), &BrushCardParameters::DualBrush,
                             [this](DualBrushSettings& s) {
                                 s.Size = Clamped(DualBrushSize(), 1.0, 5000.0);
                                 const auto& modes = DualBrushModes();
                                 // The index is clamped before the cast. An index of -1, as a list
                                 // without a selection may give, selects the first mode; cast
                                 // directly to size_t it would become a huge offset outside the
                                 // array.
                                 s.Mode = modes[static_cast<size_t>(
                                     std::clamp(DualBrushModeIndex(), 0, static_cast<int32_t>(modes.size()) - 1))];
                             }),
                      false);
}

void BrushDynamicsViewModel::ApplyColorDynamicsEdit() {
    if (!CanEditDynamics()) return;
    PublishCardExtras(Edited(CardParameters(), &BrushCardParameters::ColorDynamics,
                             [this](BrushColorDynamics& s) {
                                 s.HueJitter = PercentToUnit(ColorHueJitter());
                                 s.SaturationJitter = PercentToUnit(ColorSaturationJitter());
                                 s.BrightnessJitter = PercentToUnit(ColorBrightnessJitter());
                                 s.ApplyPerTip = ColorPerTip();
                             }),
                      false);
}

void BrushDynamicsViewModel::ApplyPoseEdit() {
    if (!CanEditDynamics()) return;
    PublishCardExtras(Edited(CardParameters(), &BrushCardParameters::Pose,
                             [this](BrushPose& s) {
                                 // Tilt and rotation are stored in the controls' own units and
                                 // only limited in range, while pressure goes through percent.
                                 // Rotation does not wrap: 370 becomes 360, not 10.
                                 s.TiltX = Clamped(PoseTiltX(), -90.0, 90.0);
                                 s.TiltY = Clamped(PoseTiltY(), -90.0, 90.0);
                                 s.Rotation = Clamped(PoseRotation(), 0.0, 360.0);
                                 s.Pressure = Clamped(PosePressure() / 100.0, 0.0, 1.0);
                                 s.OverrideTilt = PoseOverrideTilt();
                                 s.OverrideRotation = PoseOverrideRotation();
                                 s.OverridePressure = PoseOverridePressure();
                             }),
                      false);
}

void BrushDynamicsViewModel::ApplySmoothingEdit() {
    if (!CanEditDynamics()) return;
    PublishCardExtras(Edited(CardParameters(), &BrushCardParameters::Smoothing,
                             [this](BrushSmoothing& s) {
                                 s.Amount = Clamped(SmoothingAmount() / 100.0, 0.0, 1.0);
                                 s.PulledString = SmoothingPulledString();
                                 s.CatchUp = SmoothingCatchUp();
                                 s.CatchUpOnEnd = SmoothingCatchUpOnEnd();
                                 s.AdjustForZoom = SmoothingAdjustForZoom();
                             }),
                      false);
}

void BrushDynamicsViewModel::ApplyMixerEdit() {
    if (!CanEditDynamics()) return;
    // The mixer can be edited whenever IsOn accepts it; to create one, SetMixerSectionEnabled has
    // to run first.
    PublishCardExtras(Edited(CardParameters(), &BrushCardParameters::Mixer,
                             [this](BrushMixerSettings& s) {
                                 s.Wet = Clamped(MixerWet() / 100.0, 0.0, 1.0);
                                 s.Load = Clamped(MixerLoad() / 100.0, 0.0, 1.0);
                                 s.Mix = Clamped(MixerMix() / 100.0, 0.0, 1.0);
                                 s.Flow = Clamped(MixerFlow() / 100.0, 0.0, 1.0);
                                 s.SampleAllLayers = MixerSampleAllLayers();
                             }),
                      false);
}

// Generates the change handler for a section's Enabled property. Switched creates a missing
// section with defaults, so switching one on for the first time also makes it editable. Name
// serves as both the method name and the card member, so the two must be spelled alike. Without a
// card nothing is published.
#define ZAMO_SECTION_SWITCH(Name)                                                          \
    void BrushDynamicsViewModel::On##Name##EnabledChanged(bool enabled) {                  \
        if (!CanEditDynamics()) return;                                                    \
        if (const auto card = CardParameters())                                            \
            PublishCardExtras(Switched(*card, &BrushCardParameters::Name, enabled), true); \
    }
ZAMO_SECTION_SWITCH(ShapeDynamics)
ZAMO_SECTION_SWITCH(Scattering)
ZAMO_SECTION_SWITCH(Texture)
ZAMO_SECTION_SWITCH(DualBrush)
ZAMO_SECTION_SWITCH(ColorDynamics)
ZAMO_SECTION_SWITCH(Transfer)
ZAMO_SECTION_SWITCH(Pose)
ZAMO_SECTION_SWITCH(Smoothing)
#undef ZAMO_SECTION_SWITCH

void BrushDynamicsViewModel::SetLocksSectionEnabled(bool enabled) {
    // Held in a local so that the card and its locks stay alive while the new card is built from
    // them.
    const auto card = CardParameters();
    if (!CanEditDynamics() || !card) return;
    std::shared_ptr<const BrushSectionLocks> next;
    if (enabled) {
        // The remembered locks win over those on the card. With neither, a default set is created.
        const auto& source = sectionLocks_ ? sectionLocks_ : card->Locks;
        next = source ? std::make_shared<BrushSectionLocks>(*source) : std::make_shared<BrushSectionLocks>();
    } else if (card->Locks) {
        // Switching off removes the section from the card, so its settings are kept here for the
        // next time it is switched on.
        sectionLocks_ = std::make_shared<BrushSectionLocks>(*card->Locks);
    }
    // When switching off, `next` is still null, and storing null is what removes the locks.
    PublishCardExtras(With(*card, &BrushCardParameters::Locks, std::move(next)), true);
}

void BrushDynamicsViewModel::SetMixerSectionEnabled(bool enabled) {
    const auto card = CardParameters();
    if (!CanEditDynamics() || !card) return;
    // The card's own mixer comes first and the remembered one is used only if the card has none,
    // the reverse of the order used for locks. Switching on a mixer that is already there
    // therefore keeps its present values.
    const auto& kept = card->Mixer ? card->Mixer : sectionMixer_;
    std::shared_ptr<const BrushMixerSettings> next;
    if (enabled) {
        next = kept ? std::make_shared<BrushMixerSettings>(*kept) : std::make_shared<BrushMixerSettings>();
    } else if (card->Mixer) {
        // Saved before removal, so off and on again brings back the same wet, load, mix and flow.
        sectionMixer_ = std::make_shared<BrushMixerSettings>(*card->Mixer);
    }
    PublishCardExtras(With(*card, &BrushCardParameters::Mixer, std::move(next)), true);
}

// Tells whether the section is in effect, not merely stored. An unknown name gives false.
bool BrushDynamicsViewModel::HasSection(std::string_view section) const {
    const auto card = CardParameters();
    const BrushCardParameters* p = card.get();
    if (section == "ShapeDynamics") return IsOn(p, &BrushCardParameters::ShapeDynamics);
    if (section == "Transfer") return IsOn(p, &BrushCardParameters::Transfer);
    if (section == "Scattering") return IsOn(p, &BrushCardParameters::Scattering);
    if (section == "Texture") return IsOn(p, &BrushCardParameters::Texture);
    if (section == "DualBrush") return IsOn(p, &BrushCardParameters::DualBrush);
    if (section == "ColorDynamics") return IsOn(p, &BrushCardParameters::ColorDynamics);
    if (section == "Pose") return IsOn(p, &BrushCardParameters::Pose);
    if (section == "Smoothing") return IsOn(p, &BrushCardParameters::Smoothing);
    if (section == "Mixer") return IsOn(p, &BrushCardParameters::Mixer);
    return false;
}

// Not the opposite of HasSection: a section that is stored but switched off gives false in both.
// Without a card, or for an unknown name, the answer is true.
bool BrushDynamicsViewModel::IsSectionMissing(std::string_view section) const {
    const auto card = CardParameters();
    const BrushCardParameters* p = card.get();
    if (!p) return true;
    if (section == "ShapeDynamics") return !p->ShapeDynamics;
    if (section == "Transfer") return !p->Transfer;
    if (section == "Scattering") return !p->Scattering;
    if (section == "Texture") return !p->Texture;
    if (section == "DualBrush") return !p->DualBrush;
    if (section == "ColorDynamics") return !p->ColorDynamics;
    if (section == "Pose") return !p->Pose;
    if (section == "Smoothing") return !p->Smoothing;
    if (section == "Mixer") return !p->Mixer;
    return true;
}

// A card without locks has nothing locked. The mixer has no lock entry and falls through to false.
bool BrushDynamicsViewModel::IsSectionLocked(std::string_view section) const {
    const auto locks = ActiveLocks();
    if (!locks) return false;
    if (section == "ShapeDynamics") return locks->ShapeDynamics;
    if (section == "Scattering") return locks->Scattering;
    if (section == "Texture") return locks->Texture;
    if (section == "DualBrush") return locks->DualBrush;
    if (section == "ColorDynamics") return locks->ColorDynamics;
    if (section == "Transfer") return locks->Transfer;
    if (section == "Pose") return locks->Pose;
    if (section == "Smoothing") return locks->Smoothing;
    return false;
}

// Returns shared ownership, so the locks stay valid for the caller even if the card is replaced
// meanwhile.
std::shared_ptr<const BrushSectionLocks> BrushDynamicsViewModel::ActiveLocks() const {
    const auto card = CardParameters();
    return card ? card->Locks : nullptr;
}

namespace {

// The derived properties in the order their changes are announced: Has…,
// Is…Missing and Is…Locked of each section.
struct DerivedProperty {
    std::string_view Name;
    // Picks the query that computes the value in Register.
    std::string_view Kind;  // "Has", "Missing" or "Locked"
    std::string_view Section;
};
// Both NotifySectionState and Register walk this table, so a row added here is bound and announced
// together. Section must be a name that the matching query knows, or the property would stay at
// that query's fallback value.
constexpr DerivedProperty DerivedProperties[] = {
    {"HasShapeDynamicsSection", "Has", "ShapeDynamics"},
    {"HasTransferSection", "Has", "Transfer"},
    {"HasScatteringSection", "Has", "Scattering"},
    {"IsShapeDynamicsMissing", "Missing", "ShapeDynamics"},
    {"IsTransferMissing", "Missing", "Transfer"},
    {"IsScatteringMissing", "Missing", "Scattering"},
    {"IsShapeDynamicsLocked", "Locked", "ShapeDynamics"},
    {"IsScatteringLocked", "Locked", "Scattering"},
    {"IsTextureLocked", "Locked", "Texture"},
    {"IsDualBrushLocked", "Locked", "DualBrush"},
    {"IsColorDynamicsLocked", "Locked", "ColorDynamics"},
    {"IsTransferLocked", "Locked", "Transfer"},
    {"IsPoseLocked", "Locked", "Pose"},
    {"IsSmoothingLocked", "Locked", "Smoothing"},
    {"HasTextureSection", "Has", "Texture"},
    {"HasDualBrushSection", "Has", "DualBrush"},
    {"HasColorDynamicsSection", "Has", "ColorDynamics"},
    {"IsTextureMissing", "Missing", "Texture"},
    {"IsDualBrushMissing", "Missing", "DualBrush"},
    {"IsColorDynamicsMissing", "Missing", "ColorDynamics"},
    {"HasPoseSection", "Has", "Pose"},
    {"HasSmoothingSection", "Has", "Smoothing"},
    {"HasMixerSection", "Has", "Mixer"},
    {"IsPoseMissing", "Missing", "Pose"},
    {"IsSmoothingMissing", "Missing", "Smoothing"},
    {"IsMixerMissing", "Missing", "Mixer"},
};

}  // namespace

// Announces every derived property without checking which ones changed; listeners read the current
// value again.
void BrushDynamicsViewModel::NotifySectionState() {
    for (const DerivedProperty& property : DerivedProperties) OnPropertyChanged(property.Name);
}

void BrushDynamicsViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddCommands(*this);
    for (const DerivedProperty& property : DerivedProperties) {
        // `property` is captured by value. The copy holds only views of string literals, so it
        // remains valid for as long as the registry keeps the function.
        registry.AddComputed(property.Name, [this, property] {
            if (property.Kind == "Has") return BindingValue(HasSection(property.Section));
            if (property.Kind == "Missing") return BindingValue(IsSectionMissing(property.Section));
            // Any Kind other than "Has" or "Missing" is answered as "Locked".
            return BindingValue(IsSectionLocked(property.Section));
        });
    }
    registry.AddComputed("IsDynamicsDialogSessionOpen", [this] { return BindingValue(IsDynamicsDialogSessionOpen()); });
    // The dialog refills its mode list when the language changes them.
    registry.AddComputed("DualBrushModeNames", [this] { return BindingValue(DualBrushModeNames()); });
    // A fresh copy per read: the curve is computed from the stored points
    // (reads happen on the user-interface thread, one at a time).
    registry.AddView<std::optional<PressureCurve>>(
        "PenPressureCurve", "std::optional<PressureCurve>",
        [ this, copy = std::make_shared<std::optional<PressureCurve>>() ]() -> const auto& {
            *copy = PenPressureCurve();
            // The reference points into storage owned by the lambda's shared pointer, so it
            // outlives the call, but the next read overwrites the value behind it.
            return *copy;
        });
}

// A second call during an open session keeps the first snapshot, so cancelling still goes back to
// the real start. The separate flag is needed because the snapshot may itself be null when there
// is no card.
void BrushDynamicsViewModel::BeginDynamicsDialogSession() {
    if (dialogSessionOpen_) return;
    dialogSessionSnapshot_ = CardParameters();
    dialogSessionOpen_ = true;
}

// Moves the point that cancelling returns to, for instance to another card chosen while the
// session is open. Without an open session it does nothing.
void BrushDynamicsViewModel::RebaseDynamicsDialogSession(std::shared_ptr<const BrushCardParameters> entry) {
    if (dialogSessionOpen_) dialogSessionSnapshot_ = std::move(entry);
}

// Edits were published as they were made, so accepting only drops the way back.
void BrushDynamicsViewModel::AcceptDynamicsDialogSession() {
    dialogSessionSnapshot_.reset();
    dialogSessionOpen_ = false;
}

void BrushDynamicsViewModel::CancelDynamicsDialogSession() {
    if (!dialogSessionOpen_) return;
    // The session is closed before anything is restored, so code reacting to the restore finds it
    // already over.
    std::shared_ptr<const BrushCardParameters> snapshot = std::move(dialogSessionSnapshot_);
    dialogSessionSnapshot_.reset();
    dialogSessionOpen_ = false;
    // Every edit publishes a new object, so the same object means nothing changed.
    if (snapshot == CardParameters()) return;
    // Sets the card before loading it, since loading ends with notifications that read the current
    // card. PublishCardExtras is not used because it would ignore a null snapshot, which is a
    // valid state to return to.
    Brush().SetBrushCardExtras(snapshot);
    LoadImportedDynamics(snapshot);
    Brush().CardParametersEdited();
}

Task<> BrushDynamicsViewModel::OpenBrushDynamics() {
    IBrushDialogHost* host = Brush().Cards().DialogHost();
    if (!host) {
        SetStatusMessage(
            Context().Translations().GetString("Code.Status.BrushDynamicsNeedsADialogHostInThisEnvironment"));
        co_return;
    }
    // The editor works on this object by reference, so it has to exist until the editor closes.
    // The session methods are not called here.
    co_await host->ShowBrushDynamics(*this);
}

Task<> BrushDynamicsViewModel::OpenPressureCurve() {
    IApplicationDialogHost* dialogs = Context().DialogHost();
    if (!dialogs) {
        SetStatusMessage("Pressure curve needs a dialog host in this environment.");
        co_return;
    }
    // Taken before the wait because the context may be gone by the time the dialog closes.
    const std::shared_ptr<const bool> alive = Context().Alive();
    const std::optional<PressureCurve> confirmed = co_await dialogs->ShowPressureCurve(PenPressureCurve());
    // The alive check comes first: if it fails, no member may be touched. An empty result leaves
    // the saved curve as it was.
    if (!*alive || !confirmed) co_return;
    std::vector<double> points;
    for (const PressureCurvePoint& point : confirmed->Points()) {
        // Points are stored flat as x, y pairs: (0, 0) and (0.5, 0.7) become 0, 0, 0.5, 0.7.
        points.push_back(point.X);
        points.push_back(point.Y);
    }
    Context().Preferences().PressureCurvePoints = std::move(points);
    Context().SavePreferences();
    OnPropertyChanged("PenPressureCurve");
}

// No value stands for the linear response. It is the result when nothing is stored, when the
// number of values is odd and so cannot form pairs, when the curve is the identity, and when
// Create rejects the points.
std::optional<PressureCurve> BrushDynamicsViewModel::PenPressureCurve() const {
    const std::optional<std::vector<double>>& flat = Context().Preferences().PressureCurvePoints;
    if (!flat || flat->size() % 2 != 0) return std::nullopt;
    std::vector<PressureCurvePoint> points;
    // The odd-size check above guarantees that i + 1 is within the vector.
    for (size_t i = 0; i < flat->size(); i += 2) points.push_back({(*flat)[i], (*flat)[i + 1]});
    try {
        const PressureCurve curve = PressureCurve::Create(points);
        if (curve.IsIdentity()) return std::nullopt;
        return curve;
    } catch (const ZamoException&) {
        // A hand-edited file: the linear response.
        return std::nullopt;
    }
}

}  // namespace zamo
