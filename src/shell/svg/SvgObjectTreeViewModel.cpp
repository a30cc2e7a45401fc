/*
 * Shows the active SVG session as a flat list of rows and turns actions on those rows into session
 * changes. RefreshSvgObjects walks the scene, or the sub-paths of a flat document, into small
 * slots; the row source then asks MaterializeRow for a full row when it is first read and keeps it
 * until the next refresh. Commands that change the selection or the scene do so in the session
 * first, then call SessionEdited and refresh, so the rows follow the session and are not edited
 * themselves. The culture number and kind text helpers near the top serve these rows too.
 */
#include "shell/svg/SvgObjectTreeViewModel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/NumberText.h"
#include "core/Unicode.h"
#include "engine/SvgEditSession.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/CultureNumbers.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/svg/SvgEditViewModel.h"
#include "svg/SvgSceneOps.h"

namespace zamo {

namespace {

constexpr std::string_view Dot = " \xC2\xB7 ";

// The name a row shows for a node without one.
std::string Unnamed() { return I18n::Get("Code.SvgSummary.Unnamed"); }

std::string Number(float value) { return FormatSvgCultureNumber(value, 1); }

// The pointer form of any_cast gives null for an empty parameter or one of another type, so the
// commands can ignore it instead of throwing. The row lives inside the parameter and is valid no
// longer than that.
const SvgObjectRow* RowOf(const std::any& parameter) { return std::any_cast<SvgObjectRow>(&parameter); }

}  // namespace

// The panels' numbers are the dialogs' culture numbers in the current
// interface language.
char SvgCultureDecimalMark() { return CultureNumbers::DecimalSeparator(I18nService::Instance().CurrentLanguage()); }

std::string FormatSvgCultureNumber(double value, int maxDecimals) {
    return CultureNumbers::FormatTrimmed(I18nService::Instance().CurrentLanguage(), value, maxDecimals);
}

// Text that parses to an infinity or to no number is refused like unreadable text, so callers need
// to test the optional and nothing more.
std::optional<double> ParseSvgCultureNumber(std::string_view text) {
    const std::optional<double> value = CultureNumbers::Parse(I18nService::Instance().CurrentLanguage(), text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

namespace {

// Kind "rect", name "Box" and detail "10×5" give "rect · Box · 10×5"; an empty detail takes its
// separator with it.
std::string JoinLabel(const std::string& kind, const SvgObjectRow& row) {
    std::string label = kind + std::string(Dot) + row.Name;
    if (!row.Detail.empty()) label += std::string(Dot) + row.Detail;
    return label;
}

}  // namespace

std::string SvgObjectRow::Label() const { return JoinLabel(Kind, *this); }

// Rows of a flat document already hold a translated Kind; SvgKindText hands back words it does not
// know, so they pass through unchanged.
std::string SvgObjectRow::LocalizedLabel() const { return JoinLabel(SvgKindText(Kind), *this); }

// Compares with the untranslated words of SvgKindName. Other shapes, and flat rows with their
// translated Kind, take the last icon.
std::string SvgObjectRow::KindIcon() const {
    if (Kind == "group") return "folder-closed";
    if (Kind == "text") return "text";
    if (Kind == "image") return "image";
    return "vector_rect";
}

namespace {

// A row's description, its state words in English or in the interface's language.
std::string DescribeRow(const SvgObjectRow& row, bool localized) {
    // Each state word brings its own leading comma, so the parts can be left out independently.
    const auto part = [localized](const char* key, const char* english) {
        return ", " + (localized ? I18n::Get(std::string("Code.SvgSummary.") + key) : std::string(english));
    };
    // A selected, collapsed and locked group "Icons" reads "group Icons, selected, collapsed,
    // locked". The expansion state is told just for rows with children, and the detail comes last.
    std::string text = (localized ? SvgKindText(row.Kind) : row.Kind) + " " + row.Name +
                       (row.Selected ? part("RowSelected", "selected") : part("RowNotSelected", "not selected"));
    if (row.HasChildren) text += row.Expanded ? part("RowExpanded", "expanded") : part("RowCollapsed", "collapsed");
    if (!row.Visible) text += part("RowHidden", "hidden");
    if (row.Locked) text += part("RowLocked", "locked");
    if (!row.Detail.empty()) text += ", " + row.Detail;
    return text;
}

}  // namespace

std::string SvgObjectRow::AccessibleDescription() const { return DescribeRow(*this, false); }

std::string SvgObjectRow::LocalizedDescription() const { return DescribeRow(*this, true); }

// For callers that know the index is in range; TryAt is the form that answers null instead.
const SvgObjectRow& SvgObjectRowSource::At(int32_t index) const {
    const SvgObjectRow* row = TryAt(index);
    if (!row) throw std::out_of_range("Row index is outside the projection.");
    return *row;
}

// Builds the row on first use and keeps it. The pointer stays good while other rows are built, as
// the cache keeps its size, but Publish replaces the cache and ends it.
const SvgObjectRow* SvgObjectRowSource::TryAt(int32_t index) const {
    if (index < 0 || index >= count_) return nullptr;
    auto& cached = cache_[static_cast<size_t>(index)];
    if (!cached) cached = factory_(index);
    return &*cached;
}

// Counts the rows built so far without building more, which shows how much of the list has been
// read.
int32_t SvgObjectRowSource::MaterializedRowCount() const {
    return static_cast<int32_t>(
        std::count_if(cache_.begin(), cache_.end(), [](const auto& row) { return row.has_value(); }));
}

// Both arguments are checked before anything changes, so a throw leaves the old rows in place. An
// empty factory is refused even for a count of 0. With 0 rows the factory is dropped along with
// what it captured, since no index could reach it.
void SvgObjectRowSource::ReplaceAll(int32_t count, Factory factory) {
    if (count < 0) throw std::out_of_range("Row count cannot be negative.");
    if (!factory) throw std::invalid_argument("factory");
    Publish(count, count == 0 ? Factory() : std::move(factory));
}

// Count, factory and an empty cache are all in place before Reset is emitted, because a listener
// may read rows at once.
void SvgObjectRowSource::Publish(int32_t count, Factory factory) {
    count_ = count;
    factory_ = std::move(factory);
    cache_.assign(static_cast<size_t>(count), std::nullopt);
    Reset.Emit();
}

// Compares whole rows by value, and builds each one up to the match; a row that is not found costs
// building the entire list.
int32_t SvgObjectRowSource::IndexOf(const SvgObjectRow& row) const {
    for (int32_t i = 0; i < count_; ++i)
        if (At(i) == row) return i;
    return -1;
}

// These words are keys, not display text: KindIcon and SvgKindText compare with them, so a change
// here must be made there too.
std::string SvgKindName(svg::SvgElementKind kind) {
    switch (kind) {
        case svg::SvgElementKind::Group: return "group";
        case svg::SvgElementKind::Path: return "path";
        case svg::SvgElementKind::Rect: return "rect";
        case svg::SvgElementKind::Circle: return "circle";
        case svg::SvgElementKind::Ellipse: return "ellipse";
        case svg::SvgElementKind::Line: return "line";
        case svg::SvgElementKind::Polyline: return "polyline";
        case svg::SvgElementKind::Polygon: return "polygon";
        case svg::SvgElementKind::Text: return "text";
        case svg::SvgElementKind::Image: return "image";
        case svg::SvgElementKind::Use: return "use";
    }
    // Reached just for a value outside the enumerators above.
    return "use";
}

// A kind without an entry comes back as it is. SvgKindName returns none of gradient, pattern and
// marker; those entries serve a caller that passes the word itself.
std::string SvgKindText(std::string_view kind) {
    static constexpr std::pair<std::string_view, std::string_view> keys[] = {
        {"group", "Code.SvgKind.Group"},       {"path", "Code.SvgKind.Path"},
        {"rect", "Code.SvgKind.Rect"},         {"circle", "Code.SvgKind.Circle"},
        {"ellipse", "Code.SvgKind.Ellipse"},   {"line", "Code.SvgKind.Line"},
        {"polyline", "Code.SvgKind.Polyline"}, {"polygon", "Code.SvgKind.Polygon"},
        {"text", "Code.SvgKind.Text"},         {"image", "Code.SvgKind.Image"},
        {"use", "Code.SvgKind.Use"},           {"gradient", "Code.SvgKind.Gradient"},
        {"pattern", "Code.SvgKind.Pattern"},   {"marker", "Code.SvgKind.Marker"}};
    for (const auto& [name, key] : keys)
        if (kind == name) return I18n::Get(key);
    return std::string(kind);
}

// The preview goes to whichever document is active now; false when there is none.
bool PreviewSvgSessionOnCanvas(EditorContext& context, SvgEditSession& session) {
    const auto service = context.ActiveDocument();
    return service && service->PreviewSvgEditSession(session);
}

SvgObjectTreeViewModel::SvgObjectTreeViewModel(EditorContext& context, SvgEditViewModel& svg)
    : SvgModePanel(context, svg, [this] { RefreshSvgObjects(); }) {
    // Built rows keep their translated words and numbers, so a change of language has to discard
    // them. Without a session there is nothing to translate.
    languageChanged_ = ScopedSubscription(I18nService::Instance().LanguageChanged, [this] {
        if (svg_.ActiveSvgSession()) RefreshSvgObjects();
    });
}

SvgObjectTreeViewModel::~SvgObjectTreeViewModel() = default;

#define ZAMO_COMMAND_OWNER SvgObjectTreeViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_SVG_OBJECT_TREE_COMMANDS)
#undef ZAMO_COMMAND_OWNER

void SvgObjectTreeViewModel::Register(BindingRegistry& registry) {
    using V = BindingValue;
    RegisterProperties(registry);
    registry.AddCommands(*this);
    // The view hands out the same row source each time; a refresh replaces its contents and tells
    // of it through Reset.
    registry.AddView<SvgObjectRowSource>(
        "SvgObjects", "SvgObjectRowSource", [this]() -> const auto& { return rows_; });
    registry.AddComputed("IsRefreshingSvgObjects", [this] { return V(IsRefreshingSvgObjects()); });
    registry.AddComputed("CanRenameSvgObject", [this] { return V(CanRenameSvgObject()); });
    registry.AddComputed("SvgHasObjectSelection", [this] { return V(SvgHasObjectSelection()); });
    registry.AddComputed("CanDuplicateSvgSelection", [this] { return V(CanDuplicateSvgSelection()); });
    registry.AddComputed("CanCloneSvgSelection", [this] { return V(CanCloneSvgSelection()); });
    registry.AddComputed("CanMakeUniqueSvgSelection", [this] { return V(CanMakeUniqueSvgSelection()); });
}

// Needs an open session with a scene: a flat document has sub-paths but no objects to duplicate.
bool SvgObjectTreeViewModel::CanDuplicateSvgSelection() const {
    const auto session = svg_.ActiveSvgSession();
    return session && !session->IsClosed() && session->Scene() && !session->SelectedObjects().empty();
}

void SvgObjectTreeViewModel::DuplicateSvgSelection() {
    RunStructureCommand(&SvgEditSession::TryDuplicateSelection, "Object duplicated");
}

void SvgObjectTreeViewModel::CloneSvgSelection() {
    RunStructureCommand(&SvgEditSession::TryCloneSelection,
                        "Object cloned \xC2\xB7 edits to the definition follow every instance");
}

void SvgObjectTreeViewModel::MakeUniqueSvgSelection() {
    RunStructureCommand(&SvgEditSession::TryMakeUniqueSelection,
                        "Instance detached \xC2\xB7 it no longer follows the definition");
}

// Shared path of the commands above, which differ in the session method and the message. The
// method returns false and gives a reason when it refuses; that reason becomes the status, and
// canvas and rows stay untouched.
void SvgObjectTreeViewModel::RunStructureCommand(bool (SvgEditSession::*operation)(std::string&),
                                                 const std::string& message) {
    const auto session = svg_.ActiveSvgSession();
    if (!session) {
        SetStatusMessage("No SVG session is open");
        return;
    }
    std::string reason;
    if (!((*session).*operation)(reason)) {
        SetStatusMessage(reason);
        return;
    }
    // The result is not checked: the edit already stands in the session, whether or not a canvas
    // could show it.
    PreviewSvgSessionOnCanvas(Context(), *session);
    SessionEdited();
    RefreshSvgObjects();
    SetStatusMessage(message);
}

// A rename takes exactly one selected object and a name with at least one character that is not
// blank; both "" and "   " are refused.
bool SvgObjectTreeViewModel::CanRenameSvgObject() const {
    const auto session = svg_.ActiveSvgSession();
    const std::string& name = SvgPendingObjectName();
    return session && session->SelectedObjects().size() == 1 &&
           name.find_first_not_of(" \t\r\n\f\v") != std::string::npos;
}

bool SvgObjectTreeViewModel::SvgHasObjectSelection() const {
    const auto session = svg_.ActiveSvgSession();
    return session && session->Scene() && !session->SelectedObjects().empty();
}

void SvgObjectTreeViewModel::RefreshSvgObjects() {
    const auto session = svg_.ActiveSvgSession();
    {
        // Reset is emitted inside this block, so its listeners run while the flag is set. The
        // guard clears it on a throw as well, and before the selected row is synced below.
        refreshing_ = true;
        struct Clear {
            bool& flag;
            ~Clear() { flag = false; }
        } clear{refreshing_};
        // Flat slots point into the document held by slotDocument_, so they go first. From here to
        // ReplaceAll no unbuilt row may be read: the old row count still stands, and
        // MaterializeRow would ask for a slot that is gone.
        slots_.clear();
        slotDocument_.reset();
        if (session) {
            if (const svg::SvgScenePtr& scene = session->Scene()) {
                const std::set<Guid> selected(session->SelectedObjects().begin(), session->SelectedObjects().end());
                AppendSceneRows(scene->Root, 0, selected);
            } else {
                // Keeps hold of the document for as long as the slots point at its sub-paths,
                // since rows are built later than this call.
                slotDocument_ = session->Document();
                const auto& subPaths = *slotDocument_->SubPaths;
                for (size_t i = 0; i < subPaths.size(); ++i)
                    slots_.push_back({nullptr, &subPaths[i], 0, static_cast<int32_t>(i), false, false});
            }
        }
        // The slots must be complete by now, because ReplaceAll emits Reset and a listener may ask
        // for any of them.
        rows_.ReplaceAll(static_cast<int32_t>(slots_.size()), [this](int32_t i) { return MaterializeRow(i); });
    }
    // Comes after the new slots and rows, as it looks up the selection in them.
    if (session) SyncSelectedSvgObjectRowFromSession();
    for (std::string_view name : {"SvgObjects", "CanRenameSvgObject", "SvgHasObjectSelection",
                                  "CanDuplicateSvgSelection", "CanCloneSvgSelection", "CanMakeUniqueSvgSelection"})
        OnPropertyChanged(name);
}

void SvgObjectTreeViewModel::AppendSceneRows(const svg::SvgNodePtr& node, int32_t depth,
                                             const std::set<Guid>& selected) {
    // Iterative, so a deep scene is no limit; children go on in their order.
    std::vector<std::pair<svg::SvgNodePtr, int32_t>> stack{{node, depth}};
    while (!stack.empty()) {
        auto [current, level] = stack.back();
        stack.pop_back();
        int32_t childLevel = level + 1;
        bool walkChildren = true;
        // Children of the unlisted root also get level 0, so the level and the name are not
        // enough: without the comparison with the start node, a top-level group that a user named
        // "Document" would vanish from the list. A root with another name is listed, and its
        // children stand at level 1.
        if (level == 0 && current == node && current->Kind() == svg::SvgElementKind::Group &&
            current->Name == "Document") {
            childLevel = 0;  // the document's own root group is not listed
        } else {
            const bool expanded = IsSvgNodeExpanded(current->NodeId);
            // A collapsed node gets a slot but its children are not walked, so descendants have
            // neither a slot nor a row until it is expanded.
            slots_.push_back({current, nullptr, level, 0, selected.count(current->NodeId) > 0, expanded});
            walkChildren = expanded;
        }
        if (!walkChildren) continue;
        const auto& children = *current->Children;
        // The stack gives back the last entry first. Children A and B are pushed as B, A, so A and
        // its whole subtree come out before B.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, childLevel);
    }
}

// Selected and Expanded were recorded in the slot at the last refresh, so a change to either shows
// up only after another one. A slot without a node stands for a sub-path of a flat document.
SvgObjectRow SvgObjectTreeViewModel::MaterializeRow(int32_t index) const {
    const Slot& slot = slots_.at(static_cast<size_t>(index));
    SvgObjectRow row;
    if (!slot.Node) {
        // Kind is display text here, not a key as for scene rows. Numbering starts at 1 for the
        // reader: index 0 is shown as number 1.
        row.Kind = I18n::Get(slot.SubPath->Closed ? "Code.SvgSummary.ClosedPath" : "Code.SvgSummary.OpenPath");
        row.Name = I18n::T("Code.Status.Path0", slot.FlatIndex + 1);
        row.Detail = I18n::T(slot.SubPath->HasCurves() ? "Code.SvgSummary.NodesWithCurves" : "Code.SvgSummary.Nodes",
                             slot.SubPath->NodeCount());
        return row;
    }
    const svg::SvgSceneNode& node = *slot.Node;
    row.Depth = slot.Depth;
    row.Kind = SvgKindName(node.Kind());
    // The placeholder goes into Name itself, so code that wants the real name has to compare with
    // Unnamed(), as OnSelectedSvgObjectRowChanged does.
    row.Name = node.Name.empty() ? Unnamed() : node.Name;
    row.Detail = DescribeSvgNode(&node);
    row.HasScene = true;
    row.NodeId = node.NodeId;
    row.Selected = slot.Selected;
    row.Visible = node.Visible;
    row.Locked = node.Locked;
    row.HasChildren = !node.Children->empty();
    row.Expanded = slot.Expanded;
    return row;
}

// Gives a short measure that suits the node's type. A null node, or a type not tested here, gives
// an empty text, which the labels and descriptions leave out.
std::string SvgObjectTreeViewModel::DescribeSvgNode(const svg::SvgSceneNode* node) {
    if (!node) return {};
    if (const auto* path = dynamic_cast<const svg::SvgPathSceneNode*>(node))
        return I18n::T("Code.SvgSummary.Nodes", path->Path->NodeCount());
    if (const auto* rect = dynamic_cast<const svg::SvgRectSceneNode*>(node))
        return Number(rect->Width) + "\xC3\x97" + Number(rect->Height);
    if (const auto* circle = dynamic_cast<const svg::SvgCircleSceneNode*>(node)) return "r " + Number(circle->Radius);
    // These are radii, while a rectangle shows its full size: "10×5" is a 10 by 5 rectangle, but
    // an ellipse 20 wide and 10 high.
    if (const auto* ellipse = dynamic_cast<const svg::SvgEllipseSceneNode*>(node))
        return Number(ellipse->RadiusX) + "\xC3\x97" + Number(ellipse->RadiusY);
    if (const auto* poly = dynamic_cast<const svg::SvgPolySceneNode*>(node))
        return I18n::T("Code.SvgSummary.Points", poly->Points->size());
    if (const auto* text = dynamic_cast<const svg::SvgTextSceneNode*>(node))
        return "\"" + ShortenSvgSummary(text->PlainText()) + "\"";
    if (const auto* use = dynamic_cast<const svg::SvgUseSceneNode*>(node)) return "#" + use->ReferenceId;
    return {};
}

// Keeps up to 24 characters. A text of 30 letters becomes its first 24 and an ellipsis; one of
// exactly 24 is returned whole, because the position has then reached the end.
std::string SvgObjectTreeViewModel::ShortenSvgSummary(const std::string& text) {
    // Counted in code points, so a cut never splits a character.
    size_t pos = 0;
    for (int i = 0; i < 24 && pos < text.size(); ++i) DecodeUtf8(text, pos);
    if (pos >= text.size()) return text;
    return text.substr(0, pos) + "\xE2\x80\xA6";
}

// The panel has one selected row while the session may have several objects selected, so the first
// of them that has a row is taken. An object inside a collapsed group has none and is passed over;
// if that holds for all of them, the row is cleared.
void SvgObjectTreeViewModel::SyncSelectedSvgObjectRowFromSession() {
    const auto session = svg_.ActiveSvgSession();
    if (!session || session->SelectedObjects().empty()) {
        SetSelectedSvgObjectRow(std::nullopt);
        return;
    }
    for (const Guid& id : session->SelectedObjects())
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].Node && slots_[i].Node->NodeId == id) {
                // Slots and rows share their indexes, one row for each slot.
                SetSelectedSvgObjectRow(rows_.At(static_cast<int32_t>(i)));
                return;
            }
    SetSelectedSvgObjectRow(std::nullopt);
}

// Offers the row's name for renaming. The placeholder of an unnamed node is not offered, or a
// rename could write it into the document as a real name.
void SvgObjectTreeViewModel::OnSelectedSvgObjectRowChanged(const std::optional<SvgObjectRow>& row) {
    SetSvgPendingObjectName(row && row->Name != Unnamed() ? row->Name : std::string());
    OnPropertyChanged("CanRenameSvgObject");
}

// A plain click makes the object the sole selection. With A and B selected, clicking A leaves A;
// clicking A again clears the selection.
void SvgObjectTreeViewModel::SelectSvgObjectRow(const std::any& parameter) {
    const SvgObjectRow* row = RowOf(parameter);
    if (!row) return;
    if (!row->IsSceneRow()) {
        SelectFlatRow(*row);
        return;
    }
    const auto session = svg_.ActiveSvgSession();
    if (!session || !session->Scene()) return;
    const std::vector<Guid>& current = session->SelectedObjects();
    // Worked out before SetSelectedObjects, since current refers to the session's own list.
    const bool deselect = current.size() == 1 && current.front() == row->NodeId;
    const SvgObjectRow clicked = *row;  // the row source is replaced below
    session->SetSelectedObjects(deselect ? std::vector<Guid>{} : std::vector<Guid>{clicked.NodeId});
    SessionEdited();
    RefreshSvgObjects();
    if (deselect)
        SetStatusMessage("Selection cleared");
    else
        SetStatusMessage(
            I18n::T(clicked.Locked ? "Code.Status.0SelectedLockedSoTransformsAreRefused" : "Code.Status.0Selected",
                    clicked.Name));
}

// A flat row carries no node id, so it is found by value; its number in the name tells equal
// shapes apart. The position is also the sub-path's index, because the slots were made one for
// each sub-path in order. The count is checked as the session may have lost sub-paths since the
// last refresh.
void SvgObjectTreeViewModel::SelectFlatRow(const SvgObjectRow& row) {
    const auto session = svg_.ActiveSvgSession();
    if (!session || session->IsClosed()) return;
    const int32_t index = rows_.IndexOf(row);
    if (index < 0 || static_cast<size_t>(index) >= session->SubPathCount()) return;
    svg_.SetSvgSelectedSubPathIndex(index);
    SetStatusMessage(I18n::T("Code.Status.0Selected", I18n::T("Code.Status.Path0", index + 1)));
}

// Adds or removes one object and leaves the others selected. It works on a copy of the list and
// hands it back whole. A new object goes last: with A selected, toggling B passes A, B, and
// toggling A after that leaves B.
void SvgObjectTreeViewModel::ToggleSvgObjectRowSelection(const std::any& parameter) {
    const SvgObjectRow* row = RowOf(parameter);
    const auto session = svg_.ActiveSvgSession();
    if (!row || !row->IsSceneRow() || !session || !session->Scene()) return;
    std::vector<Guid> selection = session->SelectedObjects();
    const auto found = std::find(selection.begin(), selection.end(), row->NodeId);
    if (found != selection.end())
        selection.erase(found);
    else
        selection.push_back(row->NodeId);
    session->SetSelectedObjects(selection);
    SessionEdited();
    RefreshSvgObjects();
    SetStatusMessage(I18n::T("Code.Status.0ObjectSSelected", selection.size()));
}

void SvgObjectTreeViewModel::ToggleSvgNodeExpansion(const std::any& parameter) {
    const SvgObjectRow* row = RowOf(parameter);
    if (!row || !row->HasChildren) return;
    // erase returns 0 when the id was not in the set, and then it is put in, so one line flips the
    // state. The set is not rebuilt by a refresh, which lets a node stay collapsed across edits.
    // The session itself is not changed.
    if (!collapsed_.erase(row->NodeId)) collapsed_.insert(row->NodeId);
    RefreshSvgObjects();
}

// One entry for three edits: a given name renames, toggleLock flips the lock, and with neither the
// visibility is flipped. Each ends as a single labelled scene replacement in the session.
void SvgObjectTreeViewModel::SetSvgObjectState(const std::any& parameter, std::optional<std::string> name,
                                               bool toggleLock) {
    const SvgObjectRow* row = RowOf(parameter);
    const auto session = svg_.ActiveSvgSession();
    if (!row || !row->IsSceneRow() || !session || !session->Scene()) return;
    const svg::SvgScenePtr scene = session->Scene();
    // Looked up again by id, because the row may be older than the scene and its object may have
    // been deleted since.
    const svg::SvgNodePtr node = scene->FindNode(row->NodeId);
    if (!node) {
        SetStatusMessage("That object is no longer in the document");
        return;
    }
    const bool rename = name.has_value();
    const bool toggleVisible = !rename && !toggleLock;
    // The changes go into a clone, so the node in the current scene stays as it was while
    // ReplaceNode makes the scene that follows it.
    auto copy = node->Clone();
    if (toggleVisible) {
        // Hidden from the eye, an object stays hidden where a use draws it
        // too: a shape by its own visibility, a group as display none. Shown,
        // it is drawn again, a display none from the file included. A symbol
        // or definitions group, hidden where it stands while its uses draw
        // it, only shows or hides there.
        using V = svg::SvgVisibility;
        // Hiding a shape sets its own visibility to Hidden, and showing it sets Inherit, not the
        // value it had before. Hiding an ordinary group sets AuthoredHidden, and showing it clears
        // that. For a symbol or definitions group just this Visible flag changes.
        copy->Visible = !node->Visible;
        const auto* group = dynamic_cast<const svg::SvgGroupSceneNode*>(node.get());
        if (!group || !(group->Symbol || group->Definitions)) {
            if (!copy->Visible && group) copy->AuthoredHidden = true;
            if (!copy->Visible && !group) copy->OwnVisibility = V::Hidden;
            if (copy->Visible) copy->AuthoredHidden = false;
            if (copy->Visible && node->OwnVisibility == V::Hidden) copy->OwnVisibility = V::Inherit;
        }
    }
    if (toggleLock) copy->Locked = !node->Locked;
    if (rename) copy->Name = *name;
    // Refers to the clone's name after the rename above, so the label and status of a rename carry
    // the new name.
    const std::string& shown = copy->Name;
    std::string label, status;
    if (toggleLock) {
        label = (copy->Locked ? "Lock " : "Unlock ") + shown;
        status = shown + (copy->Locked ? " locked" : " unlocked");
    } else if (rename) {
        label = "Rename " + shown;
        status = "Renamed to " + shown;
    } else {
        // The words follow the state after the flip: an object that was visible gets "Hide" as the
        // edit's label and "hidden" in the status.
        label = (copy->Visible ? "Show " : "Hide ") + shown;
        status = shown + (copy->Visible ? " shown" : " hidden");
    }
    // A refused replacement (nothing changed) is said so, not reported as done.
    if (!session->ReplaceScene(svg::SvgSceneOps::ReplaceNode(scene, node->NodeId, copy), label)) {
        SetStatusMessage("Nothing changed");
        return;
    }
    PreviewSvgSessionOnCanvas(Context(), *session);
    SessionEdited();
    RefreshSvgObjects();
    SetStatusMessage(status);
}

}  // namespace zamo
