/*
 * Shows the application's modal dialogs and lets callers await their closing. Show makes a view
 * from a model and hands it to ShowUntilClosed, which wraps it in an EditorDialog, gives it to the
 * host and completes a TaskSource when the window reports Closed. FrameOf supplies the fixed facts
 * of each dialog from a table indexed by the Dialog enum, and the TitleOf overloads turn a row
 * into a title. The pressure curve, which returns a value, and the centred notice, which has no
 * row, take paths of their own. The constructor installs the object in the host slot and the
 * destructor takes it out.
 */
#include "app/startup/QtApplicationDialogs.h"

#include <QScreen>
#include <QWidget>

#include "app/ai/AiPixelView.h"
#include "app/brush/PerformanceCalibrationDialog.h"
#include "app/brush/PressureCurveDialog.h"
#include "app/filters/AdjustmentLayerDialogView.h"
#include "app/filters/AdjustmentsDialogView.h"
#include "app/filters/BorderFilterView.h"
#include "app/filters/ColorLookupView.h"
#include "app/filters/ColorRangeView.h"
#include "app/filters/CurvesDialogView.h"
#include "app/filters/DistortFilterView.h"
#include "app/filters/FilterParametersDialog.h"
#include "app/filters/FilterSliderPairView.h"
#include "app/filters/FilterValueDialogViews.h"
#include "app/filters/GaussianBlurView.h"
#include "app/filters/HdrToningView.h"
#include "app/image/CalculationDialogs.h"
#include "app/image/PsdNotesDialog.h"
#include "app/image/TrimDialog.h"
#include "app/image/VariablesDialog.h"
#include "app/layerstyle/LayerStylePanel.h"
#include "app/mvvm/CommonPrompts.h"
#include "app/mvvm/EditorDialog.h"
#include "app/mvvm/EditorHosts.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/panels/RemoveArtboardDialog.h"
#include "app/preferences/AboutDialogView.h"
#include "app/preferences/KeyboardShortcutsView.h"
#include "app/preferences/PathNumberView.h"
#include "app/preferences/PreferencesView.h"
#include "app/scripting/ScriptView.h"
#include "app/selection/NamedSelectionDialog.h"
#include "app/selection/SelectionModifierDialog.h"
#include "app/svg/SvgFilterView.h"
#include "app/svg/SvgTransformDialogView.h"
#include "core/Errors.h"
#include "shell/ai/AiPixelPanelViewModel.h"
#include "shell/brush/PerformanceCalibrationDialogViewModel.h"
#include "shell/dock/ZamoDockFactory.h"
#include "shell/filters/AdjustmentLayerDialogModel.h"
#include "shell/filters/AdjustmentsDialogModel.h"
#include "shell/filters/BorderFilterDialogViewModel.h"
#include "shell/filters/ColorLookupDialogModel.h"
#include "shell/filters/ColorRangeDialogViewModel.h"
#include "shell/filters/CurvesDialogModel.h"
#include "shell/filters/DistortFilterDialogViewModel.h"
#include "shell/filters/FilterParametersDialogViewModel.h"
#include "shell/filters/FilterValueDialogs.h"
#include "shell/filters/HdrToningDialogViewModel.h"
#include "shell/filters/LensCorrectionDialogViewModel.h"
#include "shell/i18n/AdjustmentTitles.h"
#include "shell/i18n/I18nService.h"
#include "shell/image/ApplyImageDialogViewModel.h"
#include "shell/image/ChannelOperationsViewModel.h"
#include "shell/image/PsdNotesViewModel.h"
#include "shell/image/TrimDialogViewModel.h"
#include "shell/image/VariablesDialogViewModel.h"
#include "shell/layerstyle/LayerStyleViewModel.h"
#include "shell/mvvm/TaskSource.h"
#include "shell/panels/RemoveArtboardDialogViewModel.h"
#include "shell/preferences/AboutDialogViewModel.h"
#include "shell/preferences/KeyboardShortcutsViewModel.h"
#include "shell/preferences/PathNumberDialogViewModel.h"
#include "shell/preferences/PreferencesViewModel.h"
#include "shell/scripting/ScriptPanelViewModel.h"
#include "shell/selection/NamedSelectionDialogViewModel.h"
#include "shell/selection/SelectionModifierDialogViewModel.h"
#include "shell/startup/ApplicationDialogHostSlot.h"

namespace zamo {

// The values double as indices into the table in FrameOf, so they must stay consecutive from 0 and
// in the order of the rows. A new dialog needs its enumerator and its row at the same position.
enum class QtApplicationDialogs::Dialog : int {
    PerformanceCalibration,
    PressureCurve,
    SelectionModifier,
    NamedSelection,
    Trim,
    Variables,
    Calculations,
    ApplyImage,
    GaussianBlur,
    OilPaint,
    UnsharpMask,
    FilterParameters,
    Adjustments,
    Curves,
    AdjustmentLayer,
    BorderFilter,
    DistortFilter,
    ColorRange,
    ColorLookup,
    HdrToning,
    RemoveArtboard,
    ScriptPanel,
    AiPixelPanel,
    LayerStyle,
    Preferences,
    About,
    KeyboardShortcuts,
    PathNumber,
    SvgTransform,
    SvgFilters,
    MatchColor,
    Wavelet,
    Vectorize,
    LensCorrection,
    Notes,
};

// Where a dialog's title comes from: a localisation key, the model's title
// in the current language or as the model gives it, or the opener (which
// knows it from what it shows).
enum class TitleFrom { Key, Model, ModelAsIs, Opener };

// One row of the table in FrameOf. Text is read just for TitleFrom::Key, so the rows with another
// title source leave it null.
struct QtApplicationDialogs::Frame {
    Dialog Id;
    // Becomes the object name of the dialog window, and names the dialog in the error of TitleOf.
    // It is read as Latin-1, so it has to stay plain text of that kind.
    const char* Name;
    TitleFrom Title;
    // The key of the title.
    const char* Text;
    // Width and Height go to the EditorDialog as they stand, unless the opener passes a height of
    // its own to ShowUntilClosed. A row with a height of 0 relies on its opener to do that, as
    // FilterParameters, Adjustments and AdjustmentLayer do.
    int Width;
    int Height;
    // Rows that stop after the height keep this default, so a dialog has a fixed size unless its
    // row ends in true.
    bool CanResize = false;
};

// The table is a constexpr static, so the returned reference stays valid for the whole run and
// callers may hold it across a co_await.
const QtApplicationDialogs::Frame& QtApplicationDialogs::FrameOf(Dialog dialog) {
    using D = Dialog;
    using T = TitleFrom;
    // Every dialog is modal; a height of 0 is the content's own.
    static constexpr Frame frames[] = {
        {D::PerformanceCalibration, "PerformanceCalibrationDialog", T::Key, "Ui.CanvasPerformanceCalibration", 540,
         520},
        {D::PressureCurve, "PressureCurveDialog", T::Key, "Ui.PressureCurveTitle", 460, 440},
        {D::SelectionModifier, "SelectionModifierDialog", T::Model, nullptr, 300, 210},
        {D::NamedSelection, "NamedSelectionDialog", T::Model, nullptr, 360, 430},
        {D::Trim, "TrimDialog", T::Key, "Ui.Trim_2", 360, 340},
        {D::Variables, "VariablesDialog", T::Key, "Ui.VariablesTitle", 420, 440, true},
        {D::Calculations, "CalculationsDialog", T::Key, "Ui.CalculationsTitle", 460, 520},
        {D::ApplyImage, "ApplyImageDialog", T::Key, "Ui.ApplyImageTitle", 360, 440},
        {D::GaussianBlur, "GaussianBlurDialog", T::Key, "Ui.GaussianBlur", 396, 250},
        {D::OilPaint, "OilPaintDialog", T::Opener, nullptr, 416, 270},
        {D::UnsharpMask, "UnsharpMaskDialog", T::Opener, nullptr, 416, 270},
        {D::FilterParameters, "FilterParametersDialog", T::Opener, nullptr, 400, 0},
        {D::Adjustments, "AdjustmentsDialog", T::Opener, nullptr, AdjustmentsDialogModel::PreferredWidth, 0},
        {D::Curves, "CurvesDialog", T::Model, nullptr, CurvesDialogModel::PreferredWidth,
         CurvesDialogModel::PreferredHeight},
        {D::AdjustmentLayer, "AdjustmentLayerDialog", T::Model, nullptr, AdjustmentLayerDialogModel::PreferredWidth, 0},
        {D::BorderFilter, "BorderFilterDialog", T::Key, "Ui.BorderFilterOptions", 500, 680, true},
        {D::DistortFilter, "DistortFilterDialog", T::Model, nullptr, 416, 300},
        {D::ColorRange, "ColorRangeDialog", T::Key, "Ui.ColorRange", 380, 360},
        {D::ColorLookup, "ColorLookupDialog", T::Key, "Ui.ColorLookup", 440, 360},
        {D::HdrToning, "HdrToningDialog", T::Key, "Ui.HdrToning", 460, 520},
        {D::RemoveArtboard, "RemoveArtboardDialog", T::Model, nullptr, 380, 470},
        {D::ScriptPanel, "ScriptPanelDialog", T::Model, nullptr, 640, 720, true},
        {D::AiPixelPanel, "AiPixelPanelDialog", T::Key, "Ui.AIPixelOperations", 480, 660},
        {D::LayerStyle, "LayerStyleDialog", T::Key, "Ui.LayerStyle", 640, 440, true},
        {D::Preferences, "PreferencesDialog", T::Key, "Ui.Preferences_2", 720, 580, true},
        {D::About, "AboutDialog", T::ModelAsIs, nullptr, 500, 480},
        {D::KeyboardShortcuts, "KeyboardShortcutsDialog", T::Model, nullptr, 640, 560, true},
        {D::PathNumber, "PathNumberDialog", T::Model, nullptr, 360, 220},
        {D::SvgTransform, "SvgTransformDialog", T::Key, "Ui.Transform", 400, 470},
        {D::SvgFilters, "SvgFiltersDialog", T::Key, "Ui.SVGFiltersWindow", 300, 420, true},
        {D::MatchColor, "MatchColorDialog", T::Key, "Ui.MatchColor_2", 380, 280},
        {D::Wavelet, "WaveletDialog", T::Key, "Ui.WaveletDenoise", 340, 280},
        {D::Vectorize, "VectorizeDialog", T::Key, "Ui.VectorizeBitmap_2", 340, 280},
        {D::LensCorrection, "LensCorrectionDialog", T::Key, "Ui.LensCorrectionTitle", 460, 420},
        {D::Notes, "NotesDialog", T::Key, "Ui.NotesTitle", 540, 480},
    };
    // Checked while compiling, because the lookup below trusts the position and never compares Id.
    // Swapping the rows of Trim (4) and Variables (5), for example, stops the build instead of
    // giving each dialog the other's title and size.
    static_assert(
        [] {
            for (size_t i = 0; i < std::size(frames); ++i)
                if (static_cast<size_t>(frames[i].Id) != i) return false;
            return true;
        }(),
        "the frames follow the order of the dialogs");
    // Trim has the value 4 and so reads the fifth row: 360 by 340, not resizable, titled by the
    // key Ui.Trim_2.
    return frames[static_cast<size_t>(dialog)];
}

// Serves rows titled by a key, where no model is needed. For the other title sources the row alone
// is not enough, and it throws rather than show an untitled window.
QString QtApplicationDialogs::TitleOf(const Frame& frame) {
    if (frame.Title == TitleFrom::Key) return Binding::Localised(frame.Text);
    throw InvalidOperationError(std::string("The ") + frame.Name + " takes its title from what it shows");
}

// Takes the title from the model where the row says so and leaves the rest to the overload above.
// A row marked Model or ModelAsIs whose model has no Title(), or a row marked Opener, therefore
// ends in that overload's InvalidOperationError.
template <typename Model>
QString QtApplicationDialogs::TitleOf(const Frame& frame, const Model& model) {
    // Tested at compile time, so models without a Title() can still go through Show; for them this
    // block is not compiled at all.
    if constexpr (requires { model.Title(); }) {
        // Model titles pass through the translation service here, while ModelAsIs titles on the
        // next line are shown word for word.
        if (frame.Title == TitleFrom::Model) return Binding::ToQt(I18nService::Instance().Translate(model.Title()));
        if (frame.Title == TitleFrom::ModelAsIs) return Binding::ToQt(model.Title());
    }
    // Also reached by a model that has a Title() while its row names a key: the row decides, not
    // the model.
    return TitleOf(frame);
}

// The slot, names and host are kept as references and must outlive this object; the destructor
// still uses the slot. The parent has a second role, as OwnerWindow looks for the main window
// there.
QtApplicationDialogs::QtApplicationDialogs(IApplicationDialogHostSlot& slot, IBindingSource& names,
                                           IEditorDialogHost& host, QObject* parent)
    : QObject(parent), slot_(slot), names_(names), host_(host) {
    slot_.SetApplicationDialogHost(this);
}

QtApplicationDialogs::~QtApplicationDialogs() {
    // Clears the slot just when it still holds this object. If another host has been installed
    // since, that one stays in place.
    if (slot_.ApplicationDialogHost() == this) slot_.SetApplicationDialogHost(nullptr);
}

// The common path for a dialog whose title comes from its row or its model. Model needs a
// RequestClose event, and View a constructor that takes the shared pointer.
template <typename View, typename Model>
Task<> QtApplicationDialogs::Show(Dialog dialog, std::shared_ptr<Model> model) {
    // The view gets a copy of the pointer, and this coroutine keeps its own until the dialog has
    // closed. That matters because ShowUntilClosed holds RequestClose by reference, and the event
    // lives inside the model.
    auto* view = new View(model);
    co_await ShowUntilClosed(view, model->RequestClose, dialog, TitleOf(FrameOf(dialog), *model));
}

// With nothing left to do after the close, the task of Show is returned directly and the model is
// moved into it. The other one-line methods below work the same way; those that need the model
// afterwards are coroutines and pass a copy.
Task<> QtApplicationDialogs::ShowPerformanceCalibration(std::shared_ptr<PerformanceCalibrationDialogViewModel> model) {
    return Show<PerformanceCalibrationDialogView>(Dialog::PerformanceCalibration, std::move(model));
}

// Gives back the confirmed curve, or nullopt when the dialog closes without confirmation. It does
// the work of ShowUntilClosed by hand, since it has a result to carry and the view asks to close
// through a Qt signal instead of an Event.
Task<std::optional<PressureCurve>> QtApplicationDialogs::ShowPressureCurve(std::optional<PressureCurve> start) {
    TaskSource<std::optional<PressureCurve>> closed;
    auto* view = new PressureCurveDialog;
    // The curve is loaded before the window is made, so the dialog opens on it. Without a start
    // the view keeps whatever it begins with.
    if (start) view->viewModel().LoadCurve(*start);
    const Frame& frame = FrameOf(Dialog::PressureCurve);
    auto* dialog = new EditorDialog(view, TitleOf(frame), frame.Width, frame.Height, frame.CanResize, true, this);
    dialog->setObjectName(QString::fromLatin1(frame.Name));
    connect(view, &PressureCurveDialog::closeRequested, dialog, &EditorDialog::Close);
    // The handler takes its own copy of closed, and setting the result there completes the task
    // awaited at the end of this method.
    connect(dialog, &EditorDialog::Closed, this, [closed, view, dialog]() mutable {
        // The result is read while the view still exists and before its deletion is requested. An
        // unconfirmed edit is dropped here and reaches the caller as nullopt.
        const std::optional<PressureCurve> confirmed = view->confirmed() ? view->result() : std::nullopt;
        view->deleteLater();
        dialog->deleteLater();
        closed.SetResult(confirmed);
    });
    // Shown after both connections are made, so a close that comes at once is still noticed and
    // the await below can finish.
    host_.ShowDialogAsync(dialog);
    co_return co_await closed.GetTask();
}

Task<> QtApplicationDialogs::ShowSelectionModifier(std::shared_ptr<SelectionModifierDialogViewModel> model) {
    // The model is copied, not moved, because it is needed again after the await. Closed() then
    // runs after every close, by button or by window, so the model itself must tell the two apart.
    co_await Show<SelectionModifierView>(Dialog::SelectionModifier, model);
    // Closed by the window rather than a button: the selection goes back.
    model->Closed();
}

Task<> QtApplicationDialogs::ShowNamedSelection(std::shared_ptr<NamedSelectionDialogViewModel> model) {
    return Show<NamedSelectionView>(Dialog::NamedSelection, std::move(model));
}

Task<> QtApplicationDialogs::ShowTrim(std::shared_ptr<TrimDialogViewModel> model) {
    return Show<TrimOptionsView>(Dialog::Trim, std::move(model));
}

Task<> QtApplicationDialogs::ShowVariables(std::shared_ptr<VariablesDialogViewModel> model) {
    return Show<VariablesView>(Dialog::Variables, std::move(model));
}

Task<> QtApplicationDialogs::ShowCalculations(std::shared_ptr<ChannelOperationsViewModel> model) {
    return Show<ChannelOperationsView>(Dialog::Calculations, std::move(model));
}

Task<> QtApplicationDialogs::ShowApplyImage(std::shared_ptr<ApplyImageDialogViewModel> model) {
    return Show<ApplyImageView>(Dialog::ApplyImage, std::move(model));
}

Task<> QtApplicationDialogs::ShowFilterParameters(std::shared_ptr<FilterParametersDialogViewModel> model) {
    // A filter with a dialog of its own shows it; the others show the
    // parameter view made from their row.
    const FilterRow& row = model->Row();
    // The blur has a fixed title key in its row and can use Show. The next two rows are marked
    // Opener, so their titles are read from the Layout of the view and passed on explicitly.
    if (row.Dialog == FilterDialog::GaussianBlur) {
        co_await Show<GaussianBlurView>(Dialog::GaussianBlur, model);
    } else if (row.Dialog == FilterDialog::OilPaint) {
        co_await ShowUntilClosed(new OilPaintView(model), model->RequestClose, Dialog::OilPaint,
                                 Binding::Localised(OilPaintView::Layout.TitleKey));
    } else if (row.Dialog == FilterDialog::UnsharpMask) {
        co_await ShowUntilClosed(new UnsharpMaskView(model), model->RequestClose, Dialog::UnsharpMask,
                                 Binding::Localised(UnsharpMaskView::Layout.TitleKey));
    } else {
        // One row of the table serves many filters here, so the title and the height are worked
        // out from the filter's row. The empty braces stand for no closing step and are needed to
        // reach the height parameter.
        co_await ShowUntilClosed(new FilterParametersView(model), model->RequestClose, Dialog::FilterParameters,
                                 FilterParametersView::TitleOf(row), {}, FilterParametersView::HeightFor(row));
    }
}

Task<> QtApplicationDialogs::ShowAdjustments(std::shared_ptr<AdjustmentsDialogModel> model) {
    const AdjustmentSchema& schema = model->Schema();
    // The row's height is 0, so the content's height is computed before the window exists. It
    // depends on the schema and on whether the model has an engine.
    const int height = static_cast<int>(AdjustmentsDialogModel::PreferredHeight(schema, model->HasEngine()));
    // Closed by the window rather than a button: the layer goes back. The
    // closing step is a named local: GCC 12 can destroy a capturing lambda
    // made inside a co_await's arguments twice.
    std::function<void()> closing = [model] { model->CloseForHost(); };
    // The closing step runs inside the window's Closed handler, before the view is marked for
    // deletion. It runs after a button as well, so CloseForHost has to cope with an edit that is
    // already settled.
    co_await ShowUntilClosed(new AdjustmentsDialogView(model), model->RequestClose, Dialog::Adjustments,
                             Binding::ToQt(AdjustmentTitles::Resolve(schema.FilterId, schema.Title)),
                             std::move(closing), height);
}

Task<> QtApplicationDialogs::ShowCurves(std::shared_ptr<CurvesDialogModel> model) {
    return Show<CurvesDialogView>(Dialog::Curves, std::move(model));
}

Task<> QtApplicationDialogs::ShowAdjustmentLayer(std::shared_ptr<AdjustmentLayerDialogModel> model) {
    // Closed by the window rather than a button: the layer goes back.
    std::function<void()> closing = [model] { model->CloseForHost(); };
    const Frame& frame = FrameOf(Dialog::AdjustmentLayer);
    // The title comes from the model through its row, but Show cannot be used: it passes on
    // neither a closing step nor a height, and this row's height is 0.
    co_await ShowUntilClosed(new AdjustmentLayerDialogView(model), model->RequestClose, Dialog::AdjustmentLayer,
                             TitleOf(frame, *model), std::move(closing), model->PreferredHeight());
}

Task<> QtApplicationDialogs::ShowBorderFilter(std::shared_ptr<BorderFilterDialogViewModel> model) {
    // Here the model is told after the await, when the window has closed and the view is already
    // marked for deletion, and not in a closing step. CloseForHost is called however the dialog
    // was closed; the distort and colour range dialogs follow the same order.
    co_await Show<BorderFilterView>(Dialog::BorderFilter, model);
    // Closed by the window rather than a button: the model restores.
    model->CloseForHost();
}

Task<> QtApplicationDialogs::ShowDistortFilter(std::shared_ptr<DistortFilterDialogViewModel> model) {
    co_await Show<DistortFilterView>(Dialog::DistortFilter, model);
    // Closed by the window rather than a button: the model restores.
    model->CloseForHost();
}

Task<> QtApplicationDialogs::ShowColorRange(std::shared_ptr<ColorRangeDialogViewModel> model) {
    co_await Show<ColorRangeView>(Dialog::ColorRange, model);
    // Closed by the window rather than a button: the model restores.
    model->CloseForHost();
}

Task<> QtApplicationDialogs::ShowColorLookup(std::shared_ptr<ColorLookupDialogModel> model) {
    return Show<ColorLookupView>(Dialog::ColorLookup, std::move(model));
}

Task<> QtApplicationDialogs::ShowHdrToning(std::shared_ptr<HdrToningDialogViewModel> model) {
    return Show<HdrToningView>(Dialog::HdrToning, std::move(model));
}

Task<> QtApplicationDialogs::ShowRemoveArtboard(std::shared_ptr<RemoveArtboardDialogViewModel> model) {
    return Show<RemoveArtboardView>(Dialog::RemoveArtboard, std::move(model));
}

Task<> QtApplicationDialogs::ShowScriptPanel(std::shared_ptr<ScriptPanelViewModel> model) {
    return Show<ScriptView>(Dialog::ScriptPanel, std::move(model));
}

Task<> QtApplicationDialogs::ShowAiPixelPanel(std::shared_ptr<AiPixelPanelViewModel> model) {
    return Show<AiPixelView>(Dialog::AiPixelPanel, std::move(model));
}

Task<> QtApplicationDialogs::ShowCenteredNotice(std::string title, std::string message) {
    // Has no row in the table, so the size is given here and the title and message are shown as
    // the caller words them. The strings are parameters by value and so belong to this coroutine
    // while the notice is open.
    co_await ShowMessageAsync(host_, Binding::ToQt(title), Binding::ToQt(message), 460, 240);
}

// Unlike the other models this one comes by reference and nothing here keeps it alive. The caller
// must hold it until the task has finished, since the closing step still calls it.
Task<> QtApplicationDialogs::ShowLayerStyle(LayerStyleViewModel& model) {
    // A pointer to the names is captured instead of this, so the closing step depends on the names
    // and the model but not on the dialogs object.
    IBindingSource* names = &names_;
    // Closed by OK or Cancel the edit is over; closed otherwise (Escape, the
    // title bar) the editor cancels it once.
    std::function<void()> closing = [names, &model] { Binding::Guarded(*names, [&] { model.OnModalClosed(); }); };
    co_await ShowUntilClosed(new LayerStylePanel(model, *names), model.ModalCloseRequested, Dialog::LayerStyle,
                             TitleOf(FrameOf(Dialog::LayerStyle)), std::move(closing));
}

Task<> QtApplicationDialogs::ShowPreferences(std::shared_ptr<PreferencesViewModel> model) {
    return Show<PreferencesView>(Dialog::Preferences, std::move(model));
}

Task<> QtApplicationDialogs::ShowAbout(std::shared_ptr<AboutDialogViewModel> model) {
    return Show<AboutDialogView>(Dialog::About, std::move(model));
}

Task<> QtApplicationDialogs::ShowKeyboardShortcuts(std::shared_ptr<KeyboardShortcutsViewModel> model) {
    return Show<KeyboardShortcutsView>(Dialog::KeyboardShortcuts, std::move(model));
}

Task<> QtApplicationDialogs::ShowPathNumber(std::shared_ptr<PathNumberDialogViewModel> model) {
    return Show<PathNumberView>(Dialog::PathNumber, std::move(model));
}

Task<> QtApplicationDialogs::ShowSvgTransform(std::shared_ptr<SvgTransformDialogViewModel> model) {
    return Show<SvgTransformDialogView>(Dialog::SvgTransform, std::move(model));
}

Task<> QtApplicationDialogs::ShowSvgFilters() {
    // There is no model, so the view raises the close request itself. The event is a member of the
    // view, which is why the subscription has to end before the view is deleted, as the Closed
    // handler below takes care to do.
    auto* view = new SvgFilterView(names_);
    co_await ShowUntilClosed(view, view->RequestClose, Dialog::SvgFilters, TitleOf(FrameOf(Dialog::SvgFilters)));
}

Task<> QtApplicationDialogs::ShowMatchColor(std::shared_ptr<MatchColorDialogViewModel> model) {
    return Show<MatchColorView>(Dialog::MatchColor, std::move(model));
}

Task<> QtApplicationDialogs::ShowWavelet(std::shared_ptr<WaveletDialogViewModel> model) {
    return Show<WaveletView>(Dialog::Wavelet, std::move(model));
}

Task<> QtApplicationDialogs::ShowVectorize(std::shared_ptr<VectorizeDialogViewModel> model) {
    return Show<VectorizeView>(Dialog::Vectorize, std::move(model));
}

Task<> QtApplicationDialogs::ShowLensCorrection(std::shared_ptr<LensCorrectionDialogViewModel> model) {
    return Show<LensCorrectionView>(Dialog::LensCorrection, std::move(model));
}

Task<> QtApplicationDialogs::ShowNotes(std::shared_ptr<PsdNotesViewModel> model) {
    return Show<PsdNotesDialog>(Dialog::Notes, std::move(model));
}

// Null when there is no parent or when the parent is not a widget; both callers below check for
// that.
QWidget* QtApplicationDialogs::OwnerWindow() const { return qobject_cast<QWidget*>(parent()); }

WindowSizeFacts QtApplicationDialogs::MainWindowSize() const {
    const QWidget* window = OwnerWindow();
    if (!window) return {};
    // Starts with the window's size alone. The screen's facts are added just when Qt reports a
    // screen, and HasScreen tells the fit test whether they count.
    WindowFitFacts facts{double(window->width()), double(window->height())};
    if (const QScreen* screen = window->screen()) {
        facts.HasScreen = true;
        // The available geometry leaves out space the desktop reserves, such as panels, so the fit
        // is judged against the room a window can really use.
        facts.WorkingAreaWidth = screen->availableGeometry().width();
        facts.WorkingAreaHeight = screen->availableGeometry().height();
        facts.Scaling = screen->devicePixelRatio();
    }
    return {facts.ClientWidth, facts.ClientHeight, ZamoDockFactory::WindowFitsWorkingArea(facts)};
}

double QtApplicationDialogs::RenderScaling() const {
    const QWidget* window = OwnerWindow();
    return window ? window->devicePixelRatioF() : 1.0;
}

// A modal dialog around the view (which keeps its model alive); the close
// request closes it.
Task<> QtApplicationDialogs::ShowUntilClosed(QWidget* view, Event<>& requestClose, Dialog dialog, QString title,
                                             std::function<void()> closing, int height) {
    // Dialog picks the row, while the title, the closing step and the height come from the caller.
    // The event behind requestClose has to live until the window closes.
    const Frame& frame = FrameOf(dialog);
    TaskSource<bool> closed;
    // A given height wins over the row's. Trim passes none, so 0 falls back to its 340; an
    // adjustment layer passes its preferred height, which replaces the row's 0.
    auto* window = new EditorDialog(view, std::move(title), frame.Width, height ? height : frame.Height,
                                    frame.CanResize, true, this);
    window->setObjectName(QString::fromLatin1(frame.Name));
    // Turns the request of the model or view into a close of the window, so a button and the title
    // bar both end in the Closed handler below. The handler shares the subscription so that it can
    // end it.
    auto subscription = std::make_shared<ScopedSubscription>(requestClose, [window] { window->Close(); });
    connect(window, &EditorDialog::Closed, this,
            [closed, view, window, subscription, closing = std::move(closing)]() mutable {
                // Ended first, so a close request raised by the closing step no longer reaches a
                // window that is already closing. It also detaches from the event before the view,
                // which may own it, is deleted.
                subscription->Reset();
                if (closing) closing();
                // Deletion is left to the event loop because this handler runs inside a signal of
                // the window, possibly started by a button in the view. Deleting either at once
                // would destroy objects whose code is still running.
                view->deleteLater();
                window->deleteLater();
                // Set last, so whoever awaits the dialog goes on after the closing step has run
                // and the clean-up has been requested.
                closed.SetResult(true);
            });
    host_.ShowDialogAsync(window);
    co_await closed.GetTask();
}

}  // namespace zamo
