/*
 * Drives the border dialog: it collects the type, colours and options, previews the border on the
 * real document and either keeps or reverts it. Change handlers store linked values directly,
 * raise their notifications and end in UpdatePreview, which reverts the last preview and draws a
 * new one from the original state. CurrentRun gathers the settings for both the preview and Apply,
 * and the table of border types decides which JSON keys they become. Apply repeats the run and
 * keeps it as a history entry; Cancel reverts it.
 */
#include "shell/filters/BorderFilterDialogViewModel.h"

#include <random>
#include <utility>

#include "core/Errors.h"
#include "core/JsonWriter.h"
#include "core/Unicode.h"
#include "shell/engine/EngineService.h"
#include "shell/settings/ColorText.h"

namespace zamo {

namespace {

// What a parameter key of a border type reads.
enum class Source : uint8_t {
    Primary,
    Secondary,
    Raised,
    ShadowOpacity,
    Feather,
    Dash,
    Gap,
    Roughness,
    Fade,
    Radius,
    // Transparent when fading to transparent, else the primary colour.
    Fill,
    // These three read no setting of the dialog; BuildParamsJson writes a fixed number for each.
    Specular,
    Luster,
    Tile,
};

// One JSON key and the setting it is filled from. Several keys of a type may share a source:
// dash_length and dashLength both carry the dash length.
struct Key {
    std::string_view Name;
    Source From;
};

struct TypeRow {
    BorderTypeItem Item;
    std::initializer_list<Key> Keys;
};

using S = Source;

// The keys after "size", in the order each filter lists them.
const TypeRow Types[] = {
    {{"border", "Solid Border (D\xC3\xBCz Kenarl\xC4\xB1k)"}, {{"color", S::Primary}}},
    {{"frame",
      "Two-Color Frame (\xC4\xB0ki Renkli \xC3\x87"
      "er\xC3\xA7"
      "eve)"},
     {{"outer_color", S::Primary}, {"inner_color", S::Secondary}}},
    {{"bevel_border", "3D Bevel / Button (3B Kabartma)"},
     {{"raised", S::Raised}, {"light_color", S::Primary}, {"dark_color", S::Secondary}}},
    {{"shadow_border", "Drop Shadow Border (G\xC3\xB6lge Kenarl\xC4\xB1k)"},
     {{"opacity", S::ShadowOpacity}, {"color", S::Primary}}},
    {{"vignette_border",
      "Vignette Border (Vinyet \xC3\x87"
      "er\xC3\xA7"
      "eve)"},
     {{"feather", S::Feather}, {"color", S::Primary}}},
    {{"dashed_border", "Dashed Border (Kesikli \xC3\x87izgi)"},
     {{"dash_length", S::Dash},
      {"dashLength", S::Dash},
      {"gap_length", S::Gap},
      {"gapLength", S::Gap},
      {"color", S::Primary}}},
    {{"round_corners",
      "Round Corners (Yuvarlat\xC4\xB1lm\xC4\xB1\xC5\x9F K\xC3\xB6\xC5\x9F"
      "eler)"},
     {{"radius", S::Radius},
      {"transparent", S::Fade},
      {"fillColor", S::Fill},
      {"fill_color", S::Fill},
      {"color", S::Fill}}},
    {{"erode_border", "Erode Border (Erozyonlu / Grunge)"},
     {{"intensity", S::Roughness},
      {"roughness", S::Roughness},
      {"fade_to_transparent", S::Fade},
      {"fadeToTransparent", S::Fade},
      {"color", S::Primary}}},
    {{"fade_border",
      "Fade Border (Yumu\xC5\x9F"
      "ak Ge\xC3\xA7i\xC5\x9Fli)"},
     {{"fade_to_transparent", S::Fade}, {"fadeToTransparent", S::Fade}, {"color", S::Primary}}},
    {{"irregular_border", "Irregular Border (Y\xC4\xB1rt\xC4\xB1k / D\xC3\xBCzensiz)"},
     {{"roughness", S::Roughness},
      {"intensity", S::Roughness},
      {"fade_to_transparent", S::Fade},
      {"fadeToTransparent", S::Fade},
      {"color", S::Primary}}},
    {{"metallic_border",
      "Metallic Chrome (F\xC4\xB1r\xC3\xA7"
      "alanm\xC4\xB1\xC5\x9F Metalik Krom)"},
     {{"color", S::Primary}, {"specular", S::Specular}}},
    {{"gold_frame",
      "Baroque Gold Leaf (Barok Alt\xC4\xB1n Varak \xC3\x87"
      "er\xC3\xA7"
      "eve)"},
     {{"color", S::Primary}, {"luster", S::Luster}}},
    {{"wood_frame",
      "Wood Grain Timber (Do\xC4\x9F"
      "al Ah\xC5\x9F"
      "ap / Me\xC5\x9F"
      "e \xC3\x87"
      "er\xC3\xA7"
      "eve)"},
     {{"color", S::Primary}}},
    {{"marble_border", "Carrara Marble (\xC4\xB0talyan Mermer Kenarl\xC4\xB1k)"}, {{"color", S::Primary}}},
    {{"neon_border", "Neon Glow (Parlayan Neon / Sayberpunk)"}, {{"color", S::Primary}}},
    {{"floral_border",
      "Floral Vine (\xC3\x87i\xC3\xA7"
      "ekli ve Yaprakl\xC4\xB1 Sarma\xC5\x9F\xC4\xB1k)"},
     {{"vineColor", S::Primary},
      {"vine_color", S::Primary},
      {"flowerColor", S::Secondary},
      {"flower_color", S::Secondary},
      {"color", S::Primary}}},
    {{"nature_motif_border",
      "Nature & Bugs (U\xC4\x9Fur B\xC3\xB6"
      "cekli Do\xC4\x9F"
      "a Motifi)"},
     {{"color", S::Primary}}},
    {{"art_deco_border",
      "Art Deco (1920ler Geometrik Alt\xC4\xB1n \xC3\x87"
      "er\xC3\xA7"
      "eve)"},
     {{"color", S::Primary}}},
    {{"greek_key_border", "Greek Key (Klasik Grek Meander Deseni)"}, {{"color", S::Primary}}},
    {{"celtic_border",
      "Celtic Knotwork (Kelt \xC3\x96rg\xC3\xBC / D\xC3\xBC\xC4\x9F\xC3\xBCm \xC3\x87"
      "er\xC3\xA7"
      "eve)"},
     {{"color", S::Primary}}},
    {{"checker_border", "Checkerboard Tile (Satran\xC3\xA7 / Dama Deseni)"},
     {{"color", S::Primary},
      {"innerColor", S::Secondary},
      {"inner_color", S::Secondary},
      {"tileSize", S::Tile},
      {"tile_size", S::Tile}}},
    {{"polka_dot_border", "Polka Dot (Puantiyeli / Benekli Kenarl\xC4\xB1k)"},
     {{"color", S::Primary}, {"dotColor", S::Secondary}, {"dot_color", S::Secondary}}},
    {{"halftone_border", "Halftone Pop-Art (Noktasal Pop-Art Deseni)"}, {{"color", S::Primary}}},
    {{"pinstripe_border", "Tuxedo Pinstripe (\xC3\x87oklu \xC4\xB0nce \xC3\x87izgili Smokin)"},
     {{"color", S::Primary}}},
    {{"filmstrip_border",
      "35mm Filmstrip (Sinema Film \xC5\x9E"
      "eridi)"},
     {{"color", S::Primary}}},
    {{"stitch_border", "Leather Stitch (Deri Sara\xC3\xA7 Diki\xC5\x9Fli Kenarl\xC4\xB1k)"},
     {{"color", S::Primary}, {"threadColor", S::Secondary}, {"thread_color", S::Secondary}}},
    {{"pearl_border", "Dotted Pearl (\xC4\xB0nci Dizisi / Kabartmal\xC4\xB1 Boncuk)"}, {{"color", S::Primary}}},
    {{"lace_border",
      "Antique Lace (Antik Dantel / Kro\xC5\x9F"
      "e Kenarl\xC4\xB1k)"},
     {{"color", S::Primary}}},
    {{"ornate_corner_frame",
      "Ornate Corner Frame (Barok K\xC3\xB6\xC5\x9F"
      "e \xC4\xB0\xC5\x9Flemeli \xC3\x87"
      "er\xC3\xA7"
      "eve)"},
     {{"color", S::Primary}}},
    {{"wave_border", "Scalloped Wave (Dalgal\xC4\xB1 / \xC4\xB0stiridye Kenarl\xC4\xB1k)"}, {{"color", S::Primary}}},
};
constexpr size_t TypeCount = std::size(Types);

// A span needs the items side by side, and in Types they are separated by key lists, so they are
// copied once into an array of the same order. An index therefore means the same type in both.
const std::array<BorderTypeItem, TypeCount>& TypeItems() {
    static const auto items = [] {
        std::array<BorderTypeItem, TypeCount> out{};
        for (size_t i = 0; i < TypeCount; ++i) out[i] = Types[i].Item;
        return out;
    }();
    return items;
}

constexpr BorderPositionItem PositionItems[] = {
    {BorderPosition::Inside, "Inside / \xC4\xB0\xC3\xA7 (Tuval de\xC4\x9Fi\xC5\x9Fmez)"},
    {BorderPosition::Center, "Center / Orta (Kenara ortal\xC4\xB1, tuvali geni\xC5\x9Fletir)"},
    {BorderPosition::Outside,
     "Outside / D\xC4\xB1\xC5\x9F (Resim korunur, d\xC4\xB1\xC5\x9F"
     "a \xC3\xA7"
     "er\xC3\xA7"
     "eve ekler)"},
};

constexpr BorderSwatch Swatches[] = {
    {"Black", 0xFF000000u},        {"Charcoal", 0xFF2B2B2Bu},       {"Slate", 0xFF505A60u},
    {"Silver", 0xFFC0C0C0u},       {"White", 0xFFFFFFFFu},          {"Cream", 0xFFFFFDD0u},
    {"Classic Gold", 0xFFD4AF37u}, {"Antique Bronze", 0xFF8C6239u}, {"Deep Wine", 0xFF681326u},
    {"Royal Blue", 0xFF1A3B70u},   {"Forest Green", 0xFF1E4620u},   {"Earth Brown", 0xFF4A2E18u},
};

// Splits 0xAARRGGBB into red, green, blue, alpha, with alpha last: 0xFFD4AF37 becomes
// [212,175,55,255].
void WriteColor(JsonWriter& out, uint32_t argb) {
    out.StartArray().Int((argb >> 16) & 0xFF).Int((argb >> 8) & 0xFF).Int(argb & 0xFF).Int(argb >> 24).EndArray();
}

bool HasAnyLock(const EngineService& engine, const Layer& layer) {
    return layer.Locked || engine.IsLayerPaintLocked(layer.Id) || engine.IsLayerTransparencyLocked(layer.Id);
}

}  // namespace

// Sets the starting values in the fields themselves, so no change handler draws a preview before
// everything is in place; the first one is drawn near the end.
BorderFilterDialogViewModel::BorderFilterDialogViewModel(std::shared_ptr<EngineService> engine,
                                                         std::string_view initialFilterId,
                                                         std::optional<uint32_t> initialPrimary,
                                                         std::optional<uint32_t> initialSecondary)
    : engine_(std::move(engine)),
      swap_([this] { SwapColors(); }),
      apply_([this] { Apply(); }),
      cancel_([this] { Cancel(); }) {
    if (!engine_) throw ArgumentNullError("engine");
    for (size_t i = 0; i < TypeCount; ++i)
        if (EqualsIgnoreCase(Types[i].Item.Id, initialFilterId)) SelectedTypeIndex_ = static_cast<int32_t>(i);
    if (initialPrimary) {
        PrimaryColor_ = *initialPrimary;
        PrimaryHex_ = FormatArgbHex(*initialPrimary);
    }
    if (initialSecondary) {
        SecondaryColor_ = *initialSecondary;
        SecondaryHex_ = FormatArgbHex(*initialSecondary);
    }
    // Drawn once per dialog and reused for each run. The mask clears the top bit, which keeps the
    // seed from being negative.
    seed_ = static_cast<int32_t>(std::random_device()() & 0x7FFFFFFFu);
    const Document& document = engine_->Document();
    // Each run is given the size from opening, not the size a preview may have grown the canvas
    // to.
    originalWidth_ = document.Width;
    originalHeight_ = document.Height;
    // A queued stroke belongs to the document's history, not to the preview's.
    engine_->CommitPendingStrokeHistory();
    // A locked layer cannot take the border, so the border starts on a new layer. This has to
    // precede the first preview, which would otherwise be blocked.
    if (const Layer* layer = document.ActiveLayerRef(); layer && HasAnyLock(*engine_, *layer)) CreateOnNewLayer_ = true;
    UpdatePreview();
    RefreshProactiveLockBanner();
}

BorderFilterDialogViewModel::~BorderFilterDialogViewModel() {
    // A preview left by a host that never closed the dialog has no entry to
    // undo it by: it goes with the dialog.
    try {
        // After Cancel this reverts a second time with nothing left to undo. Nothing may be thrown
        // out of a destructor, as that would end the program.
        if (!applied_) RestoreOriginalState();
    } catch (...) {}
}

std::span<const BorderTypeItem> BorderFilterDialogViewModel::BorderTypes() { return TypeItems(); }

std::span<const BorderPositionItem> BorderFilterDialogViewModel::Positions() { return PositionItems; }

std::span<const BorderSwatch> BorderFilterDialogViewModel::PresetSwatches() { return Swatches; }

// An index outside the table falls back to the first type. The result refers into the TypeItems
// array, not to a copy.
const BorderTypeItem& BorderFilterDialogViewModel::SelectedType() const {
    const int32_t i = SelectedTypeIndex();
    return TypeItems()[i >= 0 && static_cast<size_t>(i) < TypeCount ? static_cast<size_t>(i) : 0];
}

void BorderFilterDialogViewModel::SelectTypeById(std::string_view id) {
    for (size_t i = 0; i < TypeCount; ++i)
        if (EqualsIgnoreCase(Types[i].Item.Id, id)) SetSelectedTypeIndex(static_cast<int32_t>(i));
}

// Names the types whose rows in Types read Secondary. A new row that uses it has to be added here
// as well, or this stays false for it.
bool BorderFilterDialogViewModel::ShowSecondaryColor() const {
    for (std::string_view id :
         {"frame", "bevel_border", "checker_border", "floral_border", "polka_dot_border", "stitch_border"})
        if (Is(id)) return true;
    return false;
}

bool BorderFilterDialogViewModel::ShowFadeToTransparent() const {
    return Is("erode_border") || Is("fade_border") || Is("irregular_border") || Is("round_corners");
}

// Locks do not matter while the border goes to a new layer. Without an active layer the answer is
// false, so Apply tests for that case itself.
bool BorderFilterDialogViewModel::IsBlockedByLayerLock() const {
    const Layer* layer = engine_->Document().ActiveLayerRef();
    return layer && HasAnyLock(*engine_, *layer) && !CreateOnNewLayer();
}

// Writes the size, then the keys of the selected type in table order. A black solid border of size
// 20 gives size 20 and color [0,0,0,255].
std::string BorderFilterDialogViewModel::BuildParamsJson() const {
    JsonWriter out;
    out.StartObject().Key("size").Int(Size());
    // Finds the row by the item's position in the array: for the fourth item the difference is 3,
    // which is the shadow_border row. A copy of the item would break this.
    const TypeRow& row = Types[static_cast<size_t>(&SelectedType() - TypeItems().data())];
    for (const Key& key : row.Keys) {
        out.Key(key.Name);
        switch (key.From) {
            case S::Primary: WriteColor(out, PrimaryColor()); break;
            case S::Secondary: WriteColor(out, SecondaryColor()); break;
            case S::Raised: out.Bool(IsRaised()); break;
            case S::ShadowOpacity: out.Float(static_cast<float>(ShadowOpacity())); break;
            case S::Feather: out.Float(static_cast<float>(VignetteFeather())); break;
            case S::Dash: out.Int(DashLength()); break;
            case S::Gap: out.Int(GapLength()); break;
            case S::Roughness: out.Float(static_cast<float>(Roughness())); break;
            case S::Fade: out.Bool(FadeToTransparent()); break;
            case S::Radius: out.Int(CornerRadius()); break;
            case S::Fill: WriteColor(out, FadeToTransparent() ? 0u : PrimaryColor()); break;
            case S::Specular: out.Float(0.75f); break;
            case S::Luster: out.Float(0.8f); break;
            case S::Tile: out.Int(10); break;
        }
    }
    // Unseeded, they drew another border at each preview and at Apply.
    if (Is("erode_border") || Is("irregular_border")) out.Key("seed").Int(seed_);
    out.EndObject();
    return out.Take();
}

// How far the canvas grows for the border. Size 5 gives 3 at Center, where the half is rounded up,
// and 5 at Outside. Inside gives 0 unless the canvas is to expand, and round corners never grow
// it.
int32_t BorderFilterDialogViewModel::CanvasGrowth() const {
    const BorderPosition position = SelectedPosition();
    if (Is("round_corners") || (!ExpandCanvas() && position == BorderPosition::Inside)) return 0;
    const int32_t size = std::max(Size(), 0);
    return position == BorderPosition::Center ? (size + 1) / 2 : size;
}

// Visibility properties such as ShowSecondaryColor are computed from the type, so nothing is
// assigned that would announce them; each is raised by name here.
void BorderFilterDialogViewModel::OnTypeChanged(int32_t) {
    for (std::string_view name :
         {"ShowSecondaryColor", "ShowBevelOptions", "ShowShadowOptions", "ShowVignetteOptions", "ShowDashedOptions",
          "ShowRoughness", "ShowFadeToTransparent", "ShowCornerRadius", "ShowSizeSlider", "ShowPositionOptions"})
        OnPropertyChanged(name);
    UpdatePreview();
}

// Keeps ExpandCanvas true exactly when the position is not Inside. The field is written directly,
// because going through its setter would bring in OnExpandChanged and a second preview.
void BorderFilterDialogViewModel::OnPositionChanged(BorderPosition position) {
    const bool expand = position != BorderPosition::Inside;
    if (ExpandCanvas_ != expand) {
        ExpandCanvas_ = expand;
        OnPropertyChanged("ExpandCanvas");
    }
    UpdatePreview();
}

// The other half of the same link: expanding from Inside moves to Outside, switching expansion off
// moves to Inside, and Center stays when expansion is on.
void BorderFilterDialogViewModel::OnExpandChanged(bool expand) {
    const bool inside = SelectedPosition_ == BorderPosition::Inside;
    if (expand && inside) {
        SelectedPosition_ = BorderPosition::Outside;
        OnPropertyChanged("SelectedPosition");
    } else if (!expand && !inside) {
        SelectedPosition_ = BorderPosition::Inside;
        OnPropertyChanged("SelectedPosition");
    }
    UpdatePreview();
}

void BorderFilterDialogViewModel::OnNewLayerChanged(bool) {
    UpdatePreview();
    RefreshProactiveLockBanner();
}

// The text follows the colour through the field, not the setter, so OnPrimaryHexChanged does not
// parse it back.
void BorderFilterDialogViewModel::OnPrimaryColorChanged(uint32_t argb) {
    PrimaryHex_ = FormatArgbHex(argb);
    OnPropertyChanged("PrimaryHex");
    UpdatePreview();
}

void BorderFilterDialogViewModel::OnSecondaryColorChanged(uint32_t argb) {
    SecondaryHex_ = FormatArgbHex(argb);
    OnPropertyChanged("SecondaryHex");
    UpdatePreview();
}

// Text that cannot be read as a colour leaves the colour alone. The colour field is set directly,
// so the user's text is not rewritten by OnPrimaryColorChanged while typing.
void BorderFilterDialogViewModel::OnPrimaryHexChanged(const std::string& text) {
    const std::optional<uint32_t> parsed = ParseColorText(text);
    if (!parsed || *parsed == PrimaryColor_) return;
    PrimaryColor_ = *parsed;
    OnPropertyChanged("PrimaryColor");
    UpdatePreview();
}

void BorderFilterDialogViewModel::OnSecondaryHexChanged(const std::string& text) {
    const std::optional<uint32_t> parsed = ParseColorText(text);
    if (!parsed || *parsed == SecondaryColor_) return;
    SecondaryColor_ = *parsed;
    OnPropertyChanged("SecondaryColor");
    UpdatePreview();
}

void BorderFilterDialogViewModel::SwapColors() {
    const uint32_t primary = PrimaryColor();
    SetPrimaryColor(SecondaryColor());
    SetSecondaryColor(primary);
}

// Shows or clears only the lock message. Another error, such as a failed Apply, is neither
// replaced nor removed here.
void BorderFilterDialogViewModel::RefreshProactiveLockBanner() {
    if (IsBlockedByLayerLock()) {
        if (!ApplyError() || ApplyError()->empty() || *ApplyError() == LockedTargetError)
            SetApplyError(std::string(LockedTargetError));
    } else if (ApplyError() && *ApplyError() == LockedTargetError) {
        SetApplyError(std::nullopt);
    }
}

// A run holds its own values, so the preview and Apply carry out the same step; what makes Apply
// permanent is the Keep after it.
void BorderRun::RunAside(EngineService& engine, int32_t width, int32_t height) const {
    // Through the service's edit, so that every view hears of the new canvas
    // and layer list.
    engine.RunBorderPreview(Growth, width, height, NewLayerName, FilterId, Parameters);
}

bool BorderRun::Keep(EngineService& engine) const { return engine.KeepBorderPreview("Filter: " + FilterId); }

// Takes a snapshot of the settings. A layer name is given only when the border gets its own layer:
// the display name followed by the word Layer.
BorderRun BorderFilterDialogViewModel::CurrentRun() const {
    return {std::string(SelectedType().Id), ParseJson(BuildParamsJson()), CanvasGrowth(),
            CreateOnNewLayer() ? std::optional(std::string(SelectedType().DisplayName) + " Layer") : std::nullopt};
}

void BorderFilterDialogViewModel::RunBorder() { CurrentRun().RunAside(*engine_, originalWidth_, originalHeight_); }

void BorderFilterDialogViewModel::RestoreOriginalState() { engine_->RevertBorderPreview(); }

// Reverts before drawing, so borders do not pile up: going from size 10 to 20 draws 20 on the
// original picture. A call that arrives while a preview is being drawn, or after closing, returns
// at once.
void BorderFilterDialogViewModel::UpdatePreview() {
    if (updating_ || closed_) return;
    updating_ = true;
    try {
        RestoreOriginalState();
        // A border the engine refuses (a locked layer) shows nothing.
        if (IsPreviewEnabled() && !IsBlockedByLayerLock()) {
            try {
                RunBorder();
            } catch (const std::exception&) {
                RestoreOriginalState();
            }
        }
        engine_->RefreshComposite();
    } catch (...) {
        // Left set, the flag would make each later call return early and freeze the preview.
        updating_ = false;
        throw;
    }
    updating_ = false;
}

// Starts again from the original state instead of keeping what is on screen, so it also works with
// the preview off. A refusal or failure leaves the dialog open with its message.
void BorderFilterDialogViewModel::Apply() {
    if (closed_) return;
    SetApplyError(std::nullopt);
    if (!engine_->Document().ActiveLayerRef()) {
        SetApplyError(std::string(NoActiveLayerError));
        return;
    }
    if (IsBlockedByLayerLock()) {
        SetApplyError(std::string(LockedTargetError));
        return;
    }
    try {
        RestoreOriginalState();
        const BorderRun run = CurrentRun();
        run.RunAside(*engine_, originalWidth_, originalHeight_);
        run.Keep(*engine_);
    } catch (const std::exception& error) {
        RestoreOriginalState();
        engine_->RefreshComposite();
        SetApplyError(std::string(error.what()));
        return;
    }
    // Set before RequestClose, because CloseForHost and the destructor revert the border unless
    // applied_ is true.
    applied_ = true;
    closed_ = true;
    engine_->RefreshComposite();
    RequestClose.Emit();
}

void BorderFilterDialogViewModel::Cancel() {
    if (closed_) return;
    closed_ = true;
    RestoreOriginalState();
    engine_->RefreshComposite();
    RequestClose.Emit();
}

// After Apply there is nothing to undo, and after Cancel the call to Cancel returns at once. If
// neither ran, Cancel reverts and raises RequestClose; hostClosed_ is already set by then, so a
// handler that calls back here does nothing.
void BorderFilterDialogViewModel::CloseForHost() {
    if (hostClosed_) return;
    hostClosed_ = true;
    if (!applied_) Cancel();
}

// The type and the colours stay: they are what the dialog was opened for.
void BorderFilterDialogViewModel::ResetValues() {
    // Properties are reset by name, so a new option has to be added to this list to take part.
    ResetProperties({"SelectedPosition", "ExpandCanvas", "CreateOnNewLayer", "Size", "IsRaised", "ShadowOpacity",
                     "VignetteFeather", "DashLength", "GapLength", "Roughness", "FadeToTransparent", "CornerRadius"});
}

}  // namespace zamo
