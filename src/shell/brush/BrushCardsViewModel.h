#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/Event.h"
#include "shell/brush/BrushCardViewModel.h"
#include "shell/brush/BrushDialogHost.h"
#include "shell/brush/BrushLibraryStorage.h"
#include "shell/brush/BrushPreviewCache.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"
#include "shell/mvvm/Task.h"

namespace zamo {

class BrushViewModel;
class EditorContext;
class I18nService;
struct BrushPreset;
namespace abr {
struct AbrImport;
}

// The brush cards of the brushes panel: the built-in cards then the user's
// custom brushes, the search and category filter (pinned cards first), and
// the custom brush library behind them (save-as, update, rename, delete,
// pin), persisted in brush_library.json.
class BrushCardsViewModel : public ObservableObject {
public:
    // The cards of the brush feature, which they read and pick into.
    BrushCardsViewModel(BrushViewModel& brush, EditorContext& context);
    ~BrushCardsViewModel() override;

    // Every card: the built-in ones in catalogue order, then the custom ones
    // in library order. "BrushCards" is raised when the list changes.
    const std::vector<std::shared_ptr<BrushCardViewModel>>& BrushCards() const { return brushCards_; }
    // The cards the panel shows; "FilteredBrushCards" is raised on refill.
    const std::vector<std::shared_ptr<BrushCardViewModel>>& FilteredBrushCards() const { return filtered_; }

    const std::string& BrushSearchText() const { return searchText_; }
    void SetBrushSearchText(const std::string& value);
    const std::string& BrushCategoryFilter() const { return category_; }
    void SetBrushCategoryFilter(const std::string& value);
    static std::span<const std::string> BrushCategoryOptions();

    static bool BrushCardMatchesFilter(const BrushCardItem& item, std::string_view searchText,
                                       std::string_view category);
    void ApplyBrushFilter();
    // The display names of all cards, in list order.
    std::vector<std::string> BrushNames() const;

    // The library file; none keeps the library for the session only.
    void SetLibraryStorage(std::unique_ptr<BrushLibraryStorage> storage);
    BrushLibraryStorage* BrushLibrary() const { return storage_.get(); }
    void SetDialogHost(IBrushDialogHost* host) { dialogHost_ = host; }
    IBrushDialogHost* DialogHost() const { return dialogHost_; }

    // Reads the library and adds a card for each entry whose id no card has yet.
    void LoadBrushLibrary();
    void ReloadBrushLibrary() { LoadBrushLibrary(); }
    std::shared_ptr<BrushCardItem> BuildCustomBrushCard(const BrushLibraryStorage::CustomBrushData& custom);
    const std::vector<BrushLibraryStorage::CustomBrushData>& CustomBrushes() const { return customBrushes_; }

    Task<> SaveCurrentBrushAs();
    void UpdateCustomBrush(BrushCardViewModel* card);
    Task<> RenameCustomBrush(BrushCardViewModel* card);
    // Asks first through the dialog host (without one it deletes at once);
    // the last deleted brush can be put back.
    Task<> DeleteCustomBrush(BrushCardViewModel* card);
    // The last deleted brush back where it was, with its pin; nothing
    // when no brush was deleted since the last restore.
    void RestoreDeletedBrush();
    bool CanRestoreDeletedBrush() const { return lastDeleted_.has_value(); }
    RelayCommand<>& RestoreDeletedBrushCommand() { return restoreDeleted_; }
    void TogglePinBrush(BrushCardViewModel* card);
    // A custom card moved one place up (-1) or down (+1) among the custom
    // cards (the library's order); nothing for a built-in card or at either end.
    void MoveCustomBrush(BrushCardViewModel* card, int offset);

    // The saved tip keeps what the current brush does not carry: its mask
    // when the current one has none, every section the current card did not
    // supply, and its tip flags.
    BrushTip CarryOverTipDetails(const BrushTip& previous, BrushTip captured) const;

    // Brush sets (.abr): every preset of the file becomes a custom brush with
    // a unique name and its own card; the library is saved once. Import
    // picks the file through the file host; the path form is for drops.
    // Both return or report the number of brushes added.
    Task<> ImportBrushes();
    int ImportBrushSetFromPath(const std::string& path);
    // The path form with the reading and mapping on a worker (a dropped
    // file); at once on this thread without a dispatcher.
    Task<> ImportBrushSetAsync(std::string path);
    int AddImportedBrushes(const abr::AbrImport& import, const std::string& fileName);
    // The requested name trimmed (or "Imported Brush"), with " (2)", " (3)"…
    // while any card already has it, letters compared without case.
    std::string UniqueBrushName(std::string_view requested) const;
    // UniqueBrushName for each request in turn against the taken names, each
    // name given counting as taken for the next; linear in all of them, and
    // safe on any thread.
    static std::vector<std::string> UniqueBrushNames(std::span<const std::string> taken,
                                                     std::span<const std::string> requested);
    std::string BuildImportedBrushDescription(const BrushPreset& preset, const std::string& fileName) const;
    // The file name without its extension, or "Imported Brushes" when blank.
    static std::string BrushSetName(std::string_view fileName);

    // Where the card and brush previews are rendered; none draws none.
    void SetPreviewCache(std::shared_ptr<BrushPreviewCache> previews);
    const std::shared_ptr<BrushPreviewCache>& PreviewCache() const { return previews_; }
    // Starts the preview and tip renders of every card and the selected
    // brush preview, without waiting. Called by the panel that shows them
    // when it first shows; from then on the previews follow the brush
    // settings and new cards, and a later call does nothing.
    void StartCardPreviews();
    // The current brush (its settings and the card's tip and sections) at
    // 300 x 64; "SelectedBrushPreview" is raised when it changes. Only the
    // latest of overlapping refreshes is kept.
    const BrushPreviewImagePtr& SelectedBrushPreview() const { return selectedPreview_; }
    Task<> RefreshSelectedBrushPreviewAsync();
    // Every card again, one after the other, in the current colour.
    Task<> RefreshBrushCardPreviewsAsync();

private:
    std::shared_ptr<BrushCardViewModel> CreateBrushCard(std::shared_ptr<BrushCardItem> item);
    void AddCustomCard(std::shared_ptr<BrushCardViewModel> card);
    void ReplaceCustomCard(BrushCardViewModel* card, const BrushLibraryStorage::CustomBrushData& entry);
    BrushLibraryStorage::CustomBrushData* FindEntry(const std::string& id);
    std::vector<std::string> CardNames() const;
    int AddImportedBrushes(const abr::AbrImport& import, const std::string& fileName,
                           const std::vector<std::string>& names);
    // Writes the library; a failure is reported in the status line (the
    // change stays in the session and is written with the next one).
    bool SaveBrushLibrary();
    // Writes the library, then says the change named by the key is done;
    // after a failed write only the failure is said.
    void SaveBrushLibraryAndReport(std::string_view doneKey, const std::string& brushName);
    void Status(std::string_view key, const std::string& argument);
    void ShowSelectedPreview(BrushPreviewImagePtr image);
    // The current-brush picture once the settings changes in hand are in.
    void ScheduleSelectedPreview();

    BrushViewModel& brush_;
    EditorContext& context_;
    I18nService& i18n_;
    std::vector<std::shared_ptr<BrushCardViewModel>> brushCards_;
    std::vector<std::shared_ptr<BrushCardViewModel>> filtered_;
    std::string searchText_;
    std::string category_ = "All";
    std::unique_ptr<BrushLibraryStorage> storage_;
    IBrushDialogHost* dialogHost_ = nullptr;
    std::vector<BrushLibraryStorage::CustomBrushData> customBrushes_;
    std::set<std::string> pinnedIds_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::shared_ptr<BrushPreviewCache> previews_;
    BrushPreviewImagePtr selectedPreview_;
    uint64_t selectedGeneration_ = 0;
    bool previewsStarted_ = false;
    bool selectedPreviewPosted_ = false;
    ScopedSubscription ownerChanged_;
    // What the last delete took out, and where from.
    struct DeletedBrush {
        std::vector<BrushLibraryStorage::CustomBrushData> Entries;
        size_t EntryIndex = 0;
        size_t CardIndex = 0;
        bool Pinned = false;
    };
    std::optional<DeletedBrush> lastDeleted_;
    RelayCommand<> restoreDeleted_;
};

}  // namespace zamo
