/*
 * Keeps the brush panel's list of cards, built-in and custom, in step with the stored library of
 * custom entries and pinned ids. Edits change the entry and the card together, then save and
 * rebuild the filtered list the panel shows. Setting changes of the current brush arrive by
 * subscription and redraw pictures once StartCardPreviews has run, which needs a cache from
 * SetPreviewCache first. Prompts, renders and imports are coroutines that check the shared alive
 * flag after waiting. Imports parse and name brushes on a worker when there is a dispatcher, and
 * add the cards back here.
 */
#include "shell/brush/BrushCardsViewModel.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <numbers>
#include <unordered_map>
#include <unordered_set>

#include "brush/BrushStyle.h"
#include "core/Errors.h"
#include "core/Guid.h"
#include "core/Unicode.h"
#include "io/abr/AbrMap.h"
#include "shell/brush/BrushCardDefaults.h"
#include "shell/brush/BrushCardTexts.h"
#include "shell/brush/BrushCatalog.h"
#include "shell/brush/BrushNameDialogModel.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/documents/FileCommandHost.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/EditorContext.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/mvvm/UiAwait.h"

namespace zamo {

namespace {

using CustomBrushData = BrushLibraryStorage::CustomBrushData;

int64_t NowUnixMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The prefix tells where a brush came from: "custom-" for one saved from the current settings,
// "abr-" for one imported from a file. The rest is a new GUID in lower case without its hyphens.
std::string NewId(std::string_view prefix) {
    std::string hex = Guid::NewGuid().ToString();
    std::erase(hex, '-');
    return std::string(prefix) + ToLowerInvariant(hex);
}

std::string NewCustomId() { return NewId("custom-"); }

// The card of a brush the user saved or imported: it paints like its tip,
// time dynamics and blend mode included (the tip keeps the angles in radians,
// the card in degrees).
std::shared_ptr<const BrushCardParameters> CustomCardParameters(const BrushTip& tip) {
    // FromTip's result is copied into a new object, so the fields below can be set before the
    // parameters are shared as const.
    auto p = std::make_shared<BrushCardParameters>(*BrushCardParameters::FromTip(tip));
    const auto degrees = [](float radians) {
        // Worked out in double and narrowed at the end: pi / 2 radians gives 90 degrees.
        return static_cast<float>(static_cast<double>(radians) * 180.0 / std::numbers::pi);
    };
    p->TimeEnabled = tip.TimeEnabled;
    p->TimeSizeStart = tip.TimeSizeStart;
    p->TimeSizeEnd = tip.TimeSizeEnd;
    p->TimeAngleStart = degrees(tip.TimeAngleStart);
    p->TimeAngleEnd = degrees(tip.TimeAngleEnd);
    p->BlendMode = tip.BlendMode;
    return p;
}

// Text a brush file supplies, made fit to show: control characters and
// direction overrides (which could make a name pose as another, or rewrite
// the status line) are dropped, and at most `maxUnits` UTF-16 units are kept,
// never half a surrogate pair.
std::string ShowableImportedText(std::string_view text, size_t maxUnits) {
    // The limit counts UTF-16 units, so the text is converted before it is measured. A character
    // outside the basic plane counts as two.
    const std::u16string units = ToUtf16(text);
    std::u16string kept;
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        const bool direction =
            c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
        if (control || direction) continue;
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size();
        // Stops at the first character that does not fit, so the result is a prefix of the cleaned
        // text. With a limit of 3 and 2 units kept, a surrogate pair would make 4 and ends the
        // loop; a later single unit is not pulled forward to fill the gap.
        if (kept.size() + (pair ? 2 : 1) > maxUnits) break;
        kept.push_back(c);
        if (pair) kept.push_back(units[++i]);
    }
    return FromUtf16(kept);
}

// The warnings of an import the status names, each shortened.
constexpr size_t ShownImportWarnings = 3;
constexpr size_t MaxImportWarningLength = 160;

// The ten sections side by side: the captured tip's, the stored tip's and
// the current card's.
template <typename F>
void ForEachSection(BrushTip& tip, const BrushTip& previous, const BrushCardParameters& card, F&& f) {
    // CarryOverTipDetails decides through this list which sections to keep. A section missing here
    // would stay as captured and lose what the brush had stored.
    f(tip.ShapeDynamics, previous.ShapeDynamics, card.ShapeDynamics);
    f(tip.Scattering, previous.Scattering, card.Scattering);
    f(tip.Texture, previous.Texture, card.Texture);
    f(tip.DualBrush, previous.DualBrush, card.DualBrush);
    f(tip.ColorDynamics, previous.ColorDynamics, card.ColorDynamics);
    f(tip.Transfer, previous.Transfer, card.Transfer);
    f(tip.Pose, previous.Pose, card.Pose);
    f(tip.Smoothing, previous.Smoothing, card.Smoothing);
    f(tip.Locks, previous.Locks, card.Locks);
    f(tip.Mixer, previous.Mixer, card.Mixer);
}

}  // namespace

BrushCardsViewModel::BrushCardsViewModel(BrushViewModel& brush, EditorContext& context)
    : brush_(brush),
      context_(context),
      i18n_(context.Translations()),
      restoreDeleted_([this] { RestoreDeletedBrush(); }, [this] { return CanRestoreDeletedBrush(); }) {
    // These cards are made with whatever previews_ holds now; SetPreviewCache hands a later cache
    // to them.
    for (const auto& item : BrushCatalog::All()) brushCards_.push_back(CreateBrushCard(item));
    ApplyBrushFilter();
    ownerChanged_ = ScopedSubscription(context_.Changes(), [this](std::string_view name) {
        static constexpr std::string_view PreviewInputs[] = {
            "BrushStyle", "StrokeSize",     "BrushOpacity", "BrushHardness", "BrushSpacing", "BrushFlow",
            "BrushAngle", "BrushRoundness", "ColorVariant", "VariantAmount", "BrushColor"};
        // Until StartCardPreviews has run, setting changes cause no rendering. Names outside the
        // list do not affect the picture and are ignored.
        if (!previewsStarted_ ||
            std::find(std::begin(PreviewInputs), std::end(PreviewInputs), name) == std::end(PreviewInputs))
            return;
        ScheduleSelectedPreview();
        // The cards draw their strokes in the brush colour, so a colour change redraws them too.
        // The other inputs concern the selected brush's picture alone.
        if (name == "BrushColor") RefreshBrushCardPreviewsAsync();
    });
}

void BrushCardsViewModel::ScheduleSelectedPreview() {
    IUiDispatcher* ui = context_.Ui();
    if (!ui) {
        // With no dispatcher there is no queue to gather changes in, so each change refreshes
        // directly.
        RefreshSelectedBrushPreviewAsync();
        return;
    }
    // Picking a card sets a dozen settings at once: one picture for all.
    if (selectedPreviewPosted_) return;
    // Set until the posted call runs. Twelve changes in a row post one call, which reads the
    // settings as they stand after the last of them.
    selectedPreviewPosted_ = true;
    ui->Post([this, alive = std::weak_ptr<bool>(alive_)] {
        // The posted call can run after this object is destroyed, so the flag is checked before a
        // member is touched. The weak pointer keeps the queue from prolonging the flag's life.
        const auto living = alive.lock();
        if (!living || !*living) return;
        // Reset before the refresh, so a change made from here on posts a new call.
        selectedPreviewPosted_ = false;
        RefreshSelectedBrushPreviewAsync();
    });
}

void BrushCardsViewModel::SetPreviewCache(std::shared_ptr<BrushPreviewCache> previews) {
    previews_ = std::move(previews);
    // Existing cards take the cache here; cards made later get it from CreateBrushCard. Nothing is
    // rendered yet.
    for (const auto& card : brushCards_) card->SetPreviewCache(previews_);
}

void BrushCardsViewModel::StartCardPreviews() {
    // Without a cache the started flag stays false, so the call can be repeated once a cache is
    // set. After a successful start further calls do nothing.
    if (!previews_ || previewsStarted_) return;
    previewsStarted_ = true;
    RefreshSelectedBrushPreviewAsync();
    // The tasks are not awaited, so one card's picture does not hold back the next card's request.
    for (const auto& card : brushCards_) {
        card->RefreshAsync();
        card->RefreshTipThumbnailAsync();
    }
}

Task<> BrushCardsViewModel::RefreshSelectedBrushPreviewAsync() {
    if (!previews_) co_return;
    auto p = std::make_shared<BrushCardParameters>();
    p->Size = brush_.StrokeSize();
    p->Opacity = brush_.BrushOpacity();
    p->Hardness = static_cast<float>(brush_.BrushHardness());
    p->Spacing = static_cast<float>(brush_.BrushSpacing());
    p->Flow = static_cast<float>(brush_.BrushFlow());
    p->Angle = static_cast<float>(brush_.BrushAngle());
    p->Roundness = static_cast<float>(brush_.BrushRoundness());
    p->ColorVariant = brush_.ColorVariant();
    p->VariantAmount = static_cast<float>(brush_.VariantAmount());
    // The extras are what the current card supplies beyond the plain brush settings. They are
    // copied into the parameters so the picture shows the tip mask and the dynamics as well as
    // size and colour.
    if (const auto& e = brush_.BrushCardExtras()) {
        p->Jitter = e->Jitter;
        p->Scatter = e->Scatter;
        p->RotationRandom = e->RotationRandom;
        p->Density = e->Density;
        p->ShapeDynamics = e->ShapeDynamics;
        p->Scattering = e->Scattering;
        p->Texture = e->Texture;
        p->DualBrush = e->DualBrush;
        p->ColorDynamics = e->ColorDynamics;
        p->Transfer = e->Transfer;
        p->Pose = e->Pose;
        p->TipMask = e->TipMask;
        p->TipMaskWidth = e->TipMaskWidth;
        p->TipMaskHeight = e->TipMaskHeight;
    } else {
        // With no card behind the brush, the stroke is drawn without jitter, scatter or random
        // rotation and at density 100, whatever BrushCardParameters starts with.
        p->Jitter = p->Scatter = p->RotationRandom = 0.0f;
        p->Density = 100.0f;
    }
    // Numbers this refresh so a slow one cannot overwrite a newer one. If refresh 4 finishes after
    // refresh 5 has started, it finds 5 in the member and drops its picture.
    const uint64_t generation = ++selectedGeneration_;
    const std::shared_ptr<bool> alive = alive_;
    const std::shared_ptr<BrushPreviewCache> previews = previews_;
    BrushPreviewImagePtr image =
        co_await previews->GetAsync(brush_.BrushStyle(), brush_.BrushColor(), 300, 64, 1.0f, 1.0f, std::move(p));
    // A later refresh started meanwhile has the newer settings.
    if (*alive && generation == selectedGeneration_) ShowSelectedPreview(std::move(image));
}

void BrushCardsViewModel::ShowSelectedPreview(BrushPreviewImagePtr image) {
    // The same image object means nothing changed, so listeners are not told.
    if (image == selectedPreview_) return;
    OnPropertyChanging("SelectedBrushPreview");
    selectedPreview_ = std::move(image);
    OnPropertyChanged("SelectedBrushPreview");
}

Task<> BrushCardsViewModel::RefreshBrushCardPreviewsAsync() {
    const std::shared_ptr<bool> alive = alive_;
    // A copy: the list may change while the cards render.
    const std::vector<std::shared_ptr<BrushCardViewModel>> cards = brushCards_;
    // Cards are awaited one after another in list order. The copied pointers keep a card removed
    // meanwhile valid, and the flag is read again before each card because this object may go
    // during the wait.
    for (size_t i = 0; i < cards.size() && *alive; ++i) co_await cards[i]->RefreshColorAsync();
}

// Coroutines and posted calls that share the flag see false from here on and leave this object's
// members alone. The cache itself may live longer, as running renders hold references to it, so it
// is detached.
BrushCardsViewModel::~BrushCardsViewModel() {
    *alive_ = false;
    if (previews_) previews_->Detach();
}

std::shared_ptr<BrushCardViewModel> BrushCardsViewModel::CreateBrushCard(std::shared_ptr<BrushCardItem> item) {
    // The actions capture this object by plain pointer, so a card that outlives it must not run
    // them. They pass the card as a raw pointer too; the methods that wait for a prompt look up
    // the owning pointer first.
    BrushCardViewModel::Actions actions;
    actions.Select = [this](const std::shared_ptr<BrushCardItem>& picked) { brush_.SelectBrushCard(picked); };
    actions.TogglePin = [this](BrushCardViewModel& card) { TogglePinBrush(&card); };
    actions.Rename = [this](BrushCardViewModel& card) { RenameCustomBrush(&card); };
    actions.Update = [this](BrushCardViewModel& card) { UpdateCustomBrush(&card); };
    actions.Delete = [this](BrushCardViewModel& card) { DeleteCustomBrush(&card); };
    return std::make_shared<BrushCardViewModel>(std::move(item), std::move(actions), previews_,
                                                [this] { return brush_.BrushColor(); });
}

void BrushCardsViewModel::AddCustomCard(std::shared_ptr<BrushCardViewModel> card) {
    // Adds the card without touching customBrushes_ or the filtered list. The caller keeps the
    // entry itself and calls ApplyBrushFilter when done, so an import of 200 brushes filters once,
    // not 200 times.
    brushCards_.push_back(card);
    OnPropertyChanged("BrushCards");
    if (!previewsStarted_) return;
    card->RefreshAsync();
    card->RefreshTipThumbnailAsync();
}

void BrushCardsViewModel::SetBrushSearchText(const std::string& value) {
    if (value == searchText_) return;
    OnPropertyChanging("BrushSearchText");
    searchText_ = value;
    // Filtering comes before the change is announced, so a listener to the search text already
    // finds the matching cards. The category setter keeps the same order.
    ApplyBrushFilter();
    OnPropertyChanged("BrushSearchText");
}

void BrushCardsViewModel::SetBrushCategoryFilter(const std::string& value) {
    if (value == category_) return;
    OnPropertyChanging("BrushCategoryFilter");
    category_ = value;
    ApplyBrushFilter();
    OnPropertyChanged("BrushCategoryFilter");
}

std::span<const std::string> BrushCardsViewModel::BrushCategoryOptions() { return BrushCatalog::Categories(); }

bool BrushCardsViewModel::BrushCardMatchesFilter(const BrushCardItem& item, std::string_view searchText,
                                                 std::string_view category) {
    // An empty category and "All" both let a card through; any other value has to equal the card's
    // category exactly, case included.
    if (!category.empty() && category != "All" && BrushCatalog::CategoryFor(item) != category) return false;
    // Trimmed and folded to upper case, so " ink " finds "Blue Ink". A term of spaces alone
    // becomes empty and matches whatever passed the category test.
    const std::string term = ToUpperInvariant(Trim(searchText));
    if (term.empty()) return true;
    // The names the card shows in the user's language count as well as its
    // English ones, so a card is found by what its tile says.
    const auto has = [&term](const std::string& text) {
        return ToUpperInvariant(text).find(term) != std::string::npos;
    };
    return has(item.DisplayName()) || has(item.Title()) || has(BrushCardTexts::Name(item)) ||
           has(BrushCardTexts::Title(item));
}

void BrushCardsViewModel::ApplyBrushFilter() {
    std::vector<std::shared_ptr<BrushCardViewModel>> kept;
    for (const auto& card : brushCards_)
        if (card->IsPinned() || BrushCardMatchesFilter(*card->Item(), searchText_, category_)) kept.push_back(card);
    // Pinned cards passed the test above whatever the search says, and here they move to the
    // front. The partition is stable: A, B (pinned), C, D (pinned) becomes B, D, A, C, so list
    // order holds within both groups.
    std::stable_partition(kept.begin(), kept.end(), [](const auto& card) { return card->IsPinned(); });
    filtered_ = std::move(kept);
    OnPropertyChanged("FilteredBrushCards");
}

std::vector<std::string> BrushCardsViewModel::BrushNames() const {
    std::vector<std::string> names;
    for (const auto& card : brushCards_) names.push_back(card->DisplayName());
    return names;
}

void BrushCardsViewModel::SetLibraryStorage(std::unique_ptr<BrushLibraryStorage> storage) {
    storage_ = std::move(storage);
}

void BrushCardsViewModel::LoadBrushLibrary() {
    // Without a storage the library starts empty, and SaveBrushLibrary then counts as successful,
    // so the panel works for the session.
    BrushLibraryStorage::LibraryData data = storage_ ? storage_->Load() : BrushLibraryStorage::LibraryData{};
    customBrushes_ = std::move(data.CustomBrushes);
    // The set drops repeated ids and sorts them, so they are written back in sorted order.
    pinnedIds_ = std::set<std::string>(data.PinnedIds.begin(), data.PinnedIds.end());
    for (const CustomBrushData& entry : customBrushes_) {
        // An entry without an id is compared by its display name. A card already in the list under
        // that id is left as it is, so loading again adds missing cards but neither rebuilds nor
        // removes existing ones.
        const std::string id = entry.Id.empty() ? entry.DisplayName : entry.Id;
        const bool known =
            std::any_of(brushCards_.begin(), brushCards_.end(), [&](const auto& card) { return card->Id() == id; });
        if (!known) AddCustomCard(CreateBrushCard(BuildCustomBrushCard(entry)));
    }
    // Runs after the custom cards are added, so their pins are set as well as the built-in ones.
    // Cards whose id is not in the set are unpinned.
    for (const auto& card : brushCards_) card->SetIsPinned(pinnedIds_.contains(card->Id()));
    ApplyBrushFilter();
}

std::shared_ptr<BrushCardItem> BrushCardsViewModel::BuildCustomBrushCard(const CustomBrushData& custom) {
    // An entry stored without a tip paints with the defaults of its style.
    std::shared_ptr<const BrushCardParameters> parameters =
        custom.Tip ? CustomCardParameters(*custom.Tip) : BrushCardDefaults::ForStyle(custom.Style, 1, 1);
    // The default text goes to the card alone. The entry keeps its blank description, so a later
    // build of the card takes the text from the language of that time.
    std::string description = IsNullOrWhiteSpace(custom.Description)
                                  ? i18n_.GetString("Ui.CustomBrushDefaultDescription")
                                  : custom.Description;
    return std::make_shared<BrushCardItem>(custom.Style, custom.DisplayName, custom.Title, std::move(description), 1.0f,
                                           1.0f, std::move(parameters), std::nullopt, true, custom.Id);
}

CustomBrushData* BrushCardsViewModel::FindEntry(const std::string& id) {
    // Returns a pointer into customBrushes_, null if no entry has the id. Adding or erasing
    // entries can make it invalid, so it must not be kept across a wait or such a change.
    auto it = std::find_if(customBrushes_.begin(), customBrushes_.end(),
                           [&](const CustomBrushData& entry) { return entry.Id == id; });
    return it == customBrushes_.end() ? nullptr : &*it;
}

bool BrushCardsViewModel::SaveBrushLibrary() {
    // No storage counts as saved, so the callers' success messages still appear.
    if (!storage_) return true;
    try {
        storage_->Save({customBrushes_, std::vector<std::string>(pinnedIds_.begin(), pinnedIds_.end())});
        return true;
    } catch (const std::exception& error) {
        // The error is shown and not thrown on. The lists in memory keep the change, and false
        // tells the caller not to cover this message with its own.
        Status("Code.Status.CouldNotSaveTheBrushLibrary0", error.what());
        return false;
    }
}

void BrushCardsViewModel::SaveBrushLibraryAndReport(std::string_view doneKey, const std::string& brushName) {
    if (SaveBrushLibrary()) Status(doneKey, brushName);
}

void BrushCardsViewModel::Status(std::string_view key, const std::string& argument) {
    const std::string arguments[] = {argument};
    context_.SetStatus(i18n_.GetString(key, arguments));
}

Task<> BrushCardsViewModel::SaveCurrentBrushAs() {
    if (!dialogHost_) {
        context_.SetStatus(i18n_.GetString("Code.Status.SavingABrushNeedsADialogHostInThisEnvironment"));
        co_return;
    }
    // Used for the suggested name alone: with two custom cards the suggestion ends in 3. Deleting
    // cards lowers the count, so the number may already be in use; the dialog model receives the
    // existing names.
    const auto customCount =
        std::count_if(brushCards_.begin(), brushCards_.end(), [](const auto& card) { return card->IsCustom(); });
    auto model = std::make_shared<BrushNameDialogModel>(
        "My " + BrushStyleName(brush_.BrushStyle()) + " " + std::to_string(customCount + 1), BrushNames(), false);
    const std::shared_ptr<bool> alive = alive_;
    co_await dialogHost_->AskBrushName(model);
    // The flag comes first, because what follows uses members. A cancelled prompt or a blank name
    // ends here with nothing changed.
    if (!*alive || !model->Confirmed || !model->Result || IsNullOrWhiteSpace(*model->Result)) co_return;
    const int64_t now = NowUnixMs();
    CustomBrushData entry;
    entry.Id = NewCustomId();
    entry.DisplayName = entry.Title = std::string(Trim(*model->Result));
    entry.Style = brush_.BrushStyle();
    // The brush is captured after the prompt closes, so the saved tip has the settings of that
    // moment and not those from when the prompt opened.
    entry.Tip = std::make_shared<BrushTip>(brush_.BuildBrushTip());
    entry.CreatedUnixMs = entry.ModifiedUnixMs = now;
    // The list takes a copy; the local entry stays valid for building the card and for the status
    // text.
    customBrushes_.push_back(entry);
    AddCustomCard(CreateBrushCard(BuildCustomBrushCard(entry)));
    ApplyBrushFilter();
    SaveBrushLibraryAndReport("Code.Status.SavedBrush0", entry.DisplayName);
}

BrushTip BrushCardsViewModel::CarryOverTipDetails(const BrushTip& previous, BrushTip captured) const {
    // A brush captured without a mask keeps the stored one. The sizes move with the pixels, since
    // a mask is readable only with its own width and height.
    if (captured.TipMask.empty() && !previous.TipMask.empty()) {
        captured.TipMask = previous.TipMask;
        captured.TipMaskWidth = previous.TipMaskWidth;
        captured.TipMaskHeight = previous.TipMaskHeight;
    }
    const std::shared_ptr<const BrushCardParameters>& extras = brush_.BrushCardExtras();
    // Stands in when no card supplies extras.
    BrushCardParameters none;
    const BrushCardParameters& e = extras ? *extras : none;
    // Sections the current card supplied are the current settings; the
    // others are what the brush stored before.
    ForEachSection(captured, previous, e, [](auto& section, const auto& stored, const auto& fromCard) {
        // A captured section survives only if the current card has that section and the two are
        // equal. If the capture holds X and the card X, X stays; if the card has none, or holds Y,
        // the stored section returns.
        if (fromCard == nullptr || section != fromCard) section = stored;
    });
    // These settings are taken from the stored tip whatever the capture holds, so updating a brush
    // does not change them.
    captured.Noise = previous.Noise;
    captured.WetEdges = previous.WetEdges;
    captured.BuildUp = previous.BuildUp;
    captured.BuildUpRate = previous.BuildUpRate;
    captured.ProtectTexture = previous.ProtectTexture;
    captured.SpacingEnabled = previous.SpacingEnabled;
    captured.FlipX = previous.FlipX;
    captured.FlipY = previous.FlipY;
    captured.Aliased = previous.Aliased;
    captured.Square = previous.Square;
    return captured;
}

void BrushCardsViewModel::UpdateCustomBrush(BrushCardViewModel* card) {
    if (!card || !card->IsCustom()) return;
    CustomBrushData* entry = FindEntry(card->Id());
    if (!entry) return;
    const BrushTip captured = brush_.BuildBrushTip();
    entry->Style = brush_.BrushStyle();
    // The old tip is read to fill the new one before the pointer is replaced. An entry that had no
    // tip has nothing to carry over and takes the capture whole.
    entry->Tip = std::make_shared<BrushTip>(entry->Tip ? CarryOverTipDetails(*entry->Tip, captured) : captured);
    entry->ModifiedUnixMs = NowUnixMs();
    // Name and tip are copied out because entry points into customBrushes_, and the card's change
    // events below may run other code before they are used.
    const std::string name = entry->DisplayName;
    const std::shared_ptr<BrushTip> tip = entry->Tip;
    // The card gives the brush back as the library now holds it, as it will
    // after a restart; it keeps its place, its pin and its names.
    card->Item()->ReplaceStyle(entry->Style);
    // The style has to be replaced before this call, which starts the renders that read it from
    // the item.
    card->RefreshParameters(CustomCardParameters(*tip));
    SaveBrushLibraryAndReport("Code.Status.UpdatedBrush0", name);
}

Task<> BrushCardsViewModel::RenameCustomBrush(BrushCardViewModel* card) {
    if (!card || !card->IsCustom()) co_return;
    if (!dialogHost_) {
        context_.SetStatus(i18n_.GetString("Code.Status.RenamingABrushNeedsADialogHostInThisEnvironment"));
        co_return;
    }
    // The card may leave the list while the prompt is open.
    const std::shared_ptr<BrushCardViewModel> held = [&] {
        for (const auto& c : brushCards_)
            if (c.get() == card) return c;
        return std::shared_ptr<BrushCardViewModel>();
    }();
    auto model = std::make_shared<BrushNameDialogModel>(card->DisplayName(), BrushNames(), true);
    const std::shared_ptr<bool> alive = alive_;
    co_await dialogHost_->AskBrushName(model);
    if (!*alive || !held || !model->Confirmed || !model->Result || IsNullOrWhiteSpace(*model->Result)) co_return;
    // Looked up after the prompt, since the library may have changed while it was open. If the
    // entry has gone, the rename is dropped.
    CustomBrushData* entry = FindEntry(held->Id());
    if (!entry) co_return;
    entry->DisplayName = entry->Title = std::string(Trim(*model->Result));
    entry->ModifiedUnixMs = NowUnixMs();
    // ReplaceCustomCard raises events, so it gets a copy that does not depend on the entry staying
    // in place.
    const CustomBrushData copy = *entry;
    SaveBrushLibrary();
    // The new name reaches the panel through a new card built from the entry; the old card object
    // is not altered.
    ReplaceCustomCard(held.get(), copy);
}

void BrushCardsViewModel::ReplaceCustomCard(BrushCardViewModel* card, const CustomBrushData& entry) {
    auto it = std::find_if(brushCards_.begin(), brushCards_.end(), [&](const auto& c) { return c.get() == card; });
    // A card that left the list while the prompt was open is not brought back.
    if (it == brushCards_.end()) return;
    std::shared_ptr<BrushCardViewModel> replacement = CreateBrushCard(BuildCustomBrushCard(entry));
    // Read from the old card before the assignment below, which may release the last reference to
    // it. A caller that needs the old card afterwards must hold it, as RenameCustomBrush does.
    replacement->SetIsPinned(card->IsPinned());
    // The new card starts without pictures, so both are rendered again once previews have started.
    if (previewsStarted_) {
        replacement->RefreshAsync();
        replacement->RefreshTipThumbnailAsync();
    }
    *it = std::move(replacement);
    OnPropertyChanged("BrushCards");
    ApplyBrushFilter();
}

Task<> BrushCardsViewModel::DeleteCustomBrush(BrushCardViewModel* card) {
    if (!card || !card->IsCustom()) co_return;
    // Held: the list may own the last reference, and the card may leave it
    // while the question is open.
    std::shared_ptr<BrushCardViewModel> held;
    // Turns the raw pointer into a shared one. From here on held is used, because the raw pointer
    // may dangle after the wait.
    for (const auto& c : brushCards_)
        if (c.get() == card) held = c;
    if (!held) co_return;
    const std::string name = held->DisplayName();
    // Without a dialog host the brush is deleted without asking.
    if (dialogHost_) {
        const std::shared_ptr<bool> alive = alive_;
        const bool confirmed = co_await dialogHost_->ConfirmDeleteBrush(name);
        if (!*alive || !confirmed) co_return;
    }
    // The position is searched after the answer, as cards may have moved meanwhile. A second
    // delete of the same card that was waiting as well finds nothing here and stops.
    const auto at = std::find(brushCards_.begin(), brushCards_.end(), held);
    if (at == brushCards_.end()) co_return;
    const std::string id = held->Id();
    DeletedBrush deleted;
    // Both positions are noted before anything is erased, so a restore can put the card and its
    // entries back where they were.
    deleted.CardIndex = static_cast<size_t>(at - brushCards_.begin());
    deleted.Pinned = held->IsPinned();
    const auto first = std::find_if(customBrushes_.begin(), customBrushes_.end(),
                                    [&](const CustomBrushData& entry) { return entry.Id == id; });
    deleted.EntryIndex = static_cast<size_t>(first - customBrushes_.begin());
    // Entries sharing the id are removed together, so they are kept together for the restore.
    for (const CustomBrushData& entry : customBrushes_)
        if (entry.Id == id) deleted.Entries.push_back(entry);
    std::erase_if(customBrushes_, [&](const CustomBrushData& entry) { return entry.Id == id; });
    pinnedIds_.erase(id);
    // Others may still hold the card, so its pin is cleared to agree with pinnedIds_. The record
    // for the restore has already noted the old state.
    held->SetIsPinned(false);
    brushCards_.erase(at);
    OnPropertyChanged("BrushCards");
    // One deletion is remembered, and a newer one replaces it. A card with no stored entry cannot
    // be rebuilt, so it leaves the earlier record in place.
    if (!deleted.Entries.empty()) {
        lastDeleted_ = std::move(deleted);
        restoreDeleted_.NotifyCanExecuteChanged();
    }
    ApplyBrushFilter();
    SaveBrushLibraryAndReport("Code.Status.DeletedBrush0", name);
}

void BrushCardsViewModel::RestoreDeletedBrush() {
    if (!lastDeleted_) return;
    // The record is taken out and cleared before the work starts, so the command is already
    // disabled when its listeners ask, and the same deletion cannot be restored twice.
    DeletedBrush deleted = std::move(*lastDeleted_);
    lastDeleted_.reset();
    restoreDeleted_.NotifyCanExecuteChanged();
    // Entries is not empty, as DeleteCustomBrush keeps no record without one. The reference is
    // into the local record and not into customBrushes_, so the insertion below does not
    // invalidate it.
    const CustomBrushData& entry = deleted.Entries.front();
    // Its id may have been taken meanwhile (a reload of the file): then it
    // is already back.
    const bool known =
        std::any_of(brushCards_.begin(), brushCards_.end(), [&](const auto& card) { return card->Id() == entry.Id; });
    if (known) return;
    // The list may have shrunk since the deletion: with an old index of 5 and 3 entries left, the
    // entry goes to 3, the end. The card's index is limited in the same way.
    const size_t entryAt = std::min(deleted.EntryIndex, customBrushes_.size());
    customBrushes_.insert(customBrushes_.begin() + static_cast<std::ptrdiff_t>(entryAt), deleted.Entries.begin(),
                          deleted.Entries.end());
    std::shared_ptr<BrushCardViewModel> card = CreateBrushCard(BuildCustomBrushCard(entry));
    // The id and the card's flag are set together, since the set is what gets saved and the flag
    // is what the filter reads.
    if (deleted.Pinned) {
        pinnedIds_.insert(entry.Id);
        card->SetIsPinned(true);
    }
    const size_t cardAt = std::min(deleted.CardIndex, brushCards_.size());
    brushCards_.insert(brushCards_.begin() + static_cast<std::ptrdiff_t>(cardAt), card);
    OnPropertyChanged("BrushCards");
    if (previewsStarted_) {
        card->RefreshAsync();
        card->RefreshTipThumbnailAsync();
    }
    ApplyBrushFilter();
    SaveBrushLibraryAndReport("Code.Status.RestoredBrush0", entry.DisplayName);
}

void BrushCardsViewModel::TogglePinBrush(BrushCardViewModel* card) {
    if (!card) return;
    // Built-in cards can be pinned too, so there is no custom check here. The flag is switched
    // first and the set of ids follows it.
    card->SetIsPinned(!card->IsPinned());
    if (card->IsPinned())
        pinnedIds_.insert(card->Id());
    else
        pinnedIds_.erase(card->Id());
    SaveBrushLibrary();
    // Pinned cards come first in the filtered list, so a change of pin changes its order.
    ApplyBrushFilter();
}

void BrushCardsViewModel::MoveCustomBrush(BrushCardViewModel* card, int offset) {
    if (!card || !card->IsCustom() || (offset != -1 && offset != 1)) return;
    auto entry = std::find_if(customBrushes_.begin(), customBrushes_.end(),
                              [&](const CustomBrushData& e) { return e.Id == card->Id(); });
    if (entry == customBrushes_.end()) return;
    const auto from = entry - customBrushes_.begin();
    const auto to = from + offset;
    // Moving the first entry up gives -1 and moving the last of three down gives 3; both are
    // outside the list and do nothing.
    if (to < 0 || to >= static_cast<std::ptrdiff_t>(customBrushes_.size())) return;
    // The entries and the custom cards keep the same relative order.
    auto target = std::find_if(brushCards_.begin(), brushCards_.end(),
                               [&](const auto& c) { return c->IsCustom() && c->Id() == customBrushes_[to].Id; });
    auto source = std::find_if(brushCards_.begin(), brushCards_.end(), [&](const auto& c) { return c.get() == card; });
    // Both cards are found before either list is changed, so a missing card cannot leave entries
    // and cards in different orders.
    if (target == brushCards_.end() || source == brushCards_.end()) return;
    std::swap(customBrushes_[from], customBrushes_[to]);
    // The two cards trade places, and cards standing between them stay where they are.
    std::iter_swap(source, target);
    OnPropertyChanged("BrushCards");
    SaveBrushLibrary();
    ApplyBrushFilter();
}

// Brush set import.

std::string BrushCardsViewModel::BrushSetName(std::string_view fileName) {
    // "Soft Set.abr" gives "Soft Set"; ".abr", or a name that is blank without its extension,
    // gives "Imported Brushes".
    const std::string stem = std::filesystem::path(std::string(fileName)).stem().string();
    // A file named ".abr" has the stem ".abr" to the standard library; it has no base name.
    const std::string base =
        stem == std::filesystem::path(std::string(fileName)).filename().string() && !stem.empty() && stem.front() == '.'
            ? std::string()
            : stem;
    return IsNullOrWhiteSpace(base) ? "Imported Brushes" : base;
}

std::vector<std::string> BrushCardsViewModel::UniqueBrushNames(std::span<const std::string> taken,
                                                               std::span<const std::string> requested) {
    // Folded names in use, and per folded base the first suffix not yet
    // known to be taken: each probe either succeeds or passes a name once.
    std::unordered_set<std::string> used;
    // Names are compared in upper case, so "ink" and "Ink" count as the same name. With "Ink"
    // taken, a request for "ink", "Ink", "Wash" gives "ink (2)", "Ink (3)", "Wash": one result per
    // request, in the same order.
    for (const std::string& name : taken) used.insert(ToUpperInvariant(name));
    std::unordered_map<std::string, int> nextSuffix;
    std::vector<std::string> names;
    names.reserve(requested.size());
    for (const std::string& name : requested) {
        // Cleaned, cut to the prompt's limit and then trimmed. A name made of control characters
        // or spaces ends up empty and gets the default below, which is numbered like any other.
        std::string base(Trim(ShowableImportedText(name, BrushNameDialogModel::MaxNameLength)));
        if (base.empty()) base = "Imported Brush";
        // The suffix shortens the base, so the name still fits the name prompt.
        const auto numbered = [&base](int n) {
            const std::string suffix = " (" + std::to_string(n) + ")";
            // " (2)" takes 4 units and " (10)" takes 5, so the base is cut again for each suffix.
            // Trailing spaces left by the cut are removed before the suffix is added.
            const size_t room = BrushNameDialogModel::MaxNameLength - Utf16Length(suffix);
            return std::string(TrimEnd(ShowableImportedText(base, room))) + suffix;
        };
        std::string folded = ToUpperInvariant(base);
        std::string candidate = base;
        if (used.contains(folded)) {
            // Starts at 2 for a base seen for the first time, and otherwise goes on from where the
            // last request stopped. A set with a thousand equal names therefore does not count up
            // from 2 each time.
            int& n = nextSuffix.try_emplace(folded, 2).first->second;
            // The insert both tests the candidate and claims it: it fails while the name is in
            // use, and the number goes up until one is accepted.
            for (candidate = numbered(n); !used.insert(ToUpperInvariant(candidate)).second; candidate = numbered(++n)) {
            }
            ++n;
        } else {
            used.insert(std::move(folded));
        }
        names.push_back(std::move(candidate));
    }
    return names;
}

std::vector<std::string> BrushCardsViewModel::CardNames() const {
    std::vector<std::string> names;
    names.reserve(brushCards_.size());
    for (const auto& card : brushCards_) names.push_back(card->DisplayName());
    return names;
}

std::string BrushCardsViewModel::UniqueBrushName(std::string_view requested) const {
    const std::string one[] = {std::string(requested)};
    // One request gives one result, so front() has an element.
    return UniqueBrushNames(CardNames(), one).front();
}

namespace {

std::vector<std::string> PresetNames(const abr::AbrImport& import) {
    std::vector<std::string> names;
    names.reserve(import.Presets.size());
    for (const BrushPreset& preset : import.Presets) names.push_back(preset.Name);
    return names;
}

}  // namespace

std::string BrushCardsViewModel::BuildImportedBrushDescription(const BrushPreset& preset,
                                                               const std::string& fileName) const {
    // A preset in folder "Wet" and subfolder "Round" of "Set.abr" is described as coming from
    // "Set.abr › Wet › Round". Folder names come from inside the file, so they are cleaned and
    // shortened like brush names.
    std::string source = fileName;
    for (const std::string& folder : preset.Folder)
        source += " \u203A " + ShowableImportedText(folder, BrushNameDialogModel::MaxNameLength);
    const std::string arguments[] = {source};
    return i18n_.GetString("Ui.ImportedBrushDescription0", arguments);
}

int BrushCardsViewModel::AddImportedBrushes(const abr::AbrImport& import, const std::string& fileName) {
    return AddImportedBrushes(import, fileName, UniqueBrushNames(CardNames(), PresetNames(import)));
}

int BrushCardsViewModel::AddImportedBrushes(const abr::AbrImport& import, const std::string& fileName,
                                            const std::vector<std::string>& names) {
    // An empty set is reported and changes nothing, so the library is not saved either.
    if (import.Presets.empty()) {
        Status("Code.Status.NoBrushesFoundIn0", fileName);
        return 0;
    }
    const int64_t now = NowUnixMs();
    for (size_t i = 0; i < import.Presets.size(); ++i) {
        const BrushPreset& preset = import.Presets[i];
        CustomBrushData entry;
        entry.Id = NewId("abr-");
        // The names are matched to the presets by index, so the caller must pass at least as many
        // names as there are presets, in the same order.
        entry.DisplayName = entry.Title = names[i];
        entry.Description = BuildImportedBrushDescription(preset, fileName);
        entry.Style = preset.Style;
        entry.Tip = std::make_shared<BrushTip>(preset.Tip);
        entry.Folder = preset.Folder;
        entry.Builtin = preset.Builtin;
        entry.CreatedUnixMs = entry.ModifiedUnixMs = now;
        customBrushes_.push_back(entry);
        AddCustomCard(CreateBrushCard(BuildCustomBrushCard(entry)));
    }
    // Saved and filtered once for the whole set. The result is kept until the warnings are
    // counted, because a failed save has its own message on the status line.
    const bool saved = SaveBrushLibrary();
    ApplyBrushFilter();
    const auto count = static_cast<int>(import.Presets.size());
    const size_t warnings = import.Warnings.size();
    std::string warningPart;
    // One and several warnings use separate texts, so each language can word them properly. With
    // no warnings the part stays empty and is still passed as the last argument.
    if (warnings == 1) {
        warningPart = i18n_.GetString("Code.Status.1Warning");
    } else if (warnings > 1) {
        const std::string arguments[] = {std::to_string(warnings)};
        warningPart = i18n_.GetString("Code.Status.0Warnings", arguments);
    }
    // A failed save has said so; the brushes stay for the session.
    if (!saved) return count;
    std::string status;
    if (count == 1) {
        const std::string arguments[] = {fileName, warningPart};
        status = i18n_.GetString("Code.Status.Imported1BrushFrom01", arguments);
    } else {
        const std::string arguments[] = {std::to_string(count), fileName, warningPart};
        status = i18n_.GetString("Code.Status.Imported0BrushesFrom12", arguments);
    }
    // Name what was left out or changed, so a damaged set says which brushes failed.
    if (warnings > 0) {
        std::string shown;
        // With five warnings the first three are shown, joined by "; ", and an ellipsis stands for
        // the other two. Each is cleaned and cut, since its text may quote the file.
        for (size_t i = 0; i < std::min(warnings, ShownImportWarnings); ++i)
            shown += (i == 0 ? "" : "; ") + ShowableImportedText(import.Warnings[i], MaxImportWarningLength);
        if (warnings > ShownImportWarnings) shown += "; \u2026";
        const std::string arguments[] = {shown};
        status += " " + i18n_.GetString("Code.Status.Warnings0", arguments);
    }
    context_.SetStatus(status);
    return count;
}

namespace {

// The reading errors an import reports instead of ending the command.
template <typename F>
bool ReportingReadErrors(F&& read, const std::function<void(const std::string&)>& report) {
    // Runs read and returns true if it finishes. The listed errors go to report and give false; an
    // exception of another type passes through to the caller.
    try {
        read();
        return true;
    } catch (const IoError& error) {
        report(error.what());
    } catch (const FormatError& error) {
        report(error.what());
    } catch (const ZamoException& error) {
        report(error.what());
    }
    return false;
}

}  // namespace

int BrushCardsViewModel::ImportBrushSetFromPath(const std::string& path) {
    // Stays 0 if the file cannot be read, so the caller gets 0 both for a failure and for an empty
    // set; the status line tells them apart.
    int added = 0;
    const std::string fileName = std::filesystem::path(path).filename().string();
    ReportingReadErrors(
        [&] {
            const abr::AbrImport import = abr::ImportAbr(path, BrushSetName(fileName));
            added = AddImportedBrushes(import, fileName);
        },
        [this](const std::string& message) { Status("Code.Status.BrushSetCouldNotBeRead0", message); });
    return added;
}

Task<> BrushCardsViewModel::ImportBrushes() {
    IFileCommandHost* host = context_.FileHost();
    // Asking for a file needs both a host and its file picker; without them the command says so
    // and ends.
    if (!host || !host->HasStorageProvider()) {
        context_.SetStatus(i18n_.GetString("Code.Status.BrushImportNeedsAFilePickerInThisEnvironment"));
        co_return;
    }
    OpenPickerRequest request;
    request.Title = i18n_.GetString("Ui.ImportBrushesAbrKpp");
    request.FileTypes = {FileTypeFilter{"Photoshop Brushes", {"*.abr"}}};
    request.AllowMultiple = false;
    const std::shared_ptr<bool> alive = alive_;
    const std::vector<std::string> picked = co_await host->PickOpenFiles(std::move(request));
    // An empty list means no file was chosen. The request allows one file, so the first element is
    // the choice.
    if (!*alive || picked.empty()) co_return;
    co_await ImportBrushSetAsync(picked.front());
}

Task<> BrushCardsViewModel::ImportBrushSetAsync(std::string path) {
    IUiDispatcher* ui = context_.Ui();
    if (!ui) {
        // With no dispatcher to return through, the file is read on the calling thread.
        ImportBrushSetFromPath(path);
        co_return;
    }
    // A brush file is outside input: it is read, mapped and named on a
    // worker, so a slow or hostile file does not hold up the window; the
    // cards are added here.
    const std::string fileName = std::filesystem::path(path).filename().string();
    const std::string setName = BrushSetName(fileName);
    // The names are copied before the worker starts, so it does not read brushCards_ while this
    // side may be changing it.
    const std::vector<std::string> taken = CardNames();
    Status("Code.Status.ImportingBrushesFrom0", fileName);
    const std::shared_ptr<bool> alive = alive_;
    struct Read {
        abr::AbrImport Import;
        std::vector<std::string> Names;
    };
    std::optional<Read> read;
    std::exception_ptr failure;
    // Only pointers are captured: GCC 12 destroys non-trivial captures of a
    // lambda built inside a co_await twice.
    const std::string* file = &path;
    const std::string* set = &setName;
    const std::vector<std::string>* names = &taken;
    try {
        // The pointers lead to the path parameter and to locals, which live in the coroutine's
        // frame and stay in place while it is suspended. This is also why path is taken by value.
        read = co_await RunInBackground(*ui, [file, set, names] {
            abr::AbrImport import = abr::ImportAbr(*file, *set);
            std::vector<std::string> unique = UniqueBrushNames(*names, PresetNames(import));
            return Read{std::move(import), std::move(unique)};
        });
    } catch (...) {
        // The error is kept, not reported here, because reporting uses members and the flag has to
        // be checked first.
        failure = std::current_exception();
    }
    if (!*alive) co_return;
    ReportingReadErrors(
        [&] {
            // Thrown again inside the wrapper, so errors from the worker are reported in the same
            // way as those of a direct import. Past this line the worker has succeeded and read
            // holds a value.
            if (failure) std::rethrow_exception(failure);
            // Cards added meanwhile may have taken a name: then name again.
            if (CardNames() != taken) read->Names = UniqueBrushNames(CardNames(), PresetNames(read->Import));
            AddImportedBrushes(read->Import, fileName, read->Names);
        },
        [this](const std::string& message) { Status("Code.Status.BrushSetCouldNotBeRead0", message); });
}

}  // namespace zamo
