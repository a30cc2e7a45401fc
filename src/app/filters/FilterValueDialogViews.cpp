/*
 * Builds four dialogs for filters with a few values each, all on one pattern: a constructor lays
 * out widgets bound to a view model, and the destructor deletes them while the model is still
 * held. User input goes through a setter to the model, and the model's property change comes back
 * to a handler that refreshes the widget with signals blocked where an echo could start another
 * edit. The file-local helpers make the shared pieces: the heading, a slider row, a number box and
 * the button row. The property names given as strings select which model changes a widget listens
 * to.
 */
#include "app/filters/FilterValueDialogViews.h"

#include <cmath>
#include <functional>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "shell/filters/FilterValueDialogs.h"
#include "shell/filters/LensCorrectionDialogViewModel.h"
#include "shell/i18n/CultureNumbers.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

// A continuous slider moves in this many steps over its range.
constexpr int SliderSteps = 1000;

// Maps a value to a slider position and back. Max must differ from Min, since ToSlider divides by
// the span. The trip is not exact: in 0 to 255, 128 gives 501.96 and so position 502, which reads
// back as 128.01.
struct SliderRange {
    double Min, Max;
    int ToSlider(double value) const {
        return static_cast<int>(std::lround((value - Min) / (Max - Min) * SliderSteps));
    }
    double FromSlider(int position) const { return Min + (Max - Min) * position / SliderSteps; }
};

// Installs the layout on the view and puts the heading in it, so it is called once for a view,
// before any row is added. The caller appends its rows to the layout returned.
QVBoxLayout* DialogStack(QWidget* view, int margin, const char* headingKey, double headingSize) {
    auto* root = new QVBoxLayout(view);
    root->setContentsMargins(margin, margin, margin, margin);
    root->setSpacing(8);
    auto* heading = dialog::PlainLabel(view);
    heading->setObjectName(QStringLiteral("Heading"));
    panel::FollowKey(heading, headingKey);
    panel::SetPixelSize(heading, headingSize, true);
    heading->setContentsMargins(0, 0, 0, 6);
    root->addWidget(heading);
    return root;
}

// A caption with the value's readout on its right, and the slider under
// them; the slider and readout follow the model's property.
void AddValueRow(QWidget* view, QVBoxLayout* root, ObservableObject& model, const char* property,
                 const char* captionKey, const char* sliderName, const char* readoutName, SliderRange range,
                 int topMargin, std::function<double()> value, std::function<void(double)> set,
                 std::function<std::string()> readout) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, topMargin, 0, 0);
    auto* caption = dialog::PlainLabel(view);
    panel::FollowKey(caption, captionKey);
    panel::SetPixelSize(caption, 11, true);
    auto* text = dialog::PlainLabel(view);
    text->setObjectName(QString::fromLatin1(readoutName));
    panel::SetPixelSize(text, 11);
    row->addWidget(caption);
    row->addStretch(1);
    row->addWidget(text);
    root->addLayout(row);
    auto* slider = new QSlider(Qt::Horizontal, view);
    slider->setObjectName(QString::fromLatin1(sliderName));
    slider->setRange(0, SliderSteps);
    // A page step is 50 positions, a twentieth of the range: 12.75 on a slider from 0 to 255.
    slider->setPageStep(SliderSteps / 20);
    root->addWidget(slider);
    // The lambda outlives this call, so it holds the range and the callbacks by value. The blocker
    // matters because of rounding: a model value of 128 would otherwise return as 128.01 merely
    // for being shown. The readout is asked of the model, not worked out from the slider's
    // position.
    Binding::Follow(slider, model, property, [slider, text, range, value, readout] {
        const QSignalBlocker quiet(slider);
        slider->setValue(range.ToSlider(value()));
        text->setText(Binding::ToQt(readout()));
    });
    // The setter gets the unrounded value even for a quantity that counts in whole numbers; any
    // rounding is left to the model. The readout is not written here, but follows from the model's
    // property change.
    QObject::connect(slider, &QSlider::valueChanged, view,
                     [range, set](int position) { set(range.FromSlider(position)); });
}

// CancelAcceptRow takes cancel before accept, the reverse of this helper. Both are ICommand
// references, so the compiler would not notice a swap. A dialog without a reset leaves the last
// argument empty.
QHBoxLayout* OkCancelRow(ICommand& ok, ICommand& cancel, std::function<void()> reset = {}) {
    QHBoxLayout* row = dialog::CancelAcceptRow(cancel, ok, "OkButton", "Ui.OK", std::move(reset));
    row->setContentsMargins(0, 14, 0, 0);
    return row;
}

// The child widgets stop following the model when they go, so they go while
// the model (which the view may hold last) is still there.
void DeleteChildren(QWidget* view) { qDeleteAll(view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

}  // namespace

// ---- Match Color ----

MatchColorView::~MatchColorView() { DeleteChildren(this); }

MatchColorView::MatchColorView(std::shared_ptr<MatchColorDialogViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("MatchColorView"));
    MatchColorDialogViewModel& model = *viewModel_;
    QVBoxLayout* root = DialogStack(this, 14, "Ui.MatchColor_2", 13);
    auto* label = dialog::PlainLabel(this);
    panel::FollowKey(label, "Ui.SourceDocument");
    panel::SetPixelSize(label, 11);
    root->addWidget(label);
    source_ = new QComboBox(this);
    source_->setObjectName(QStringLiteral("MatchColorSource"));
    // The titles are read once, so the list does not follow documents opened or closed later.
    // Filling an empty combo box selects its first entry and signals it, which is why the
    // connection to the model is made further down.
    for (const std::string& title : model.SourceTitles()) source_->addItem(Binding::ToQt(title));
    root->addWidget(source_);
    // Bound after the items are in: an index can be selected only if its entry exists. The blocker
    // keeps this selection from returning to the model as the user's choice.
    Binding::Follow(source_, model, "SelectedIndex", [this, &model] {
        const QSignalBlocker quiet(source_);
        source_->setCurrentIndex(model.SelectedIndex());
    });
    connect(source_, &QComboBox::currentIndexChanged, this, [this](int index) { viewModel_->SetSelectedIndex(index); });
    auto* description = dialog::PlainLabel(this);
    panel::FollowKey(description, "Ui.TheActiveLayerSLABMeanAndStandardDeviationAreMat");
    panel::SetPixelSize(description, 11);
    description->setWordWrap(true);
    description->setContentsMargins(0, 4, 0, 0);
    root->addWidget(description);
    root->addStretch(1);
    root->addLayout(OkCancelRow(model.OkCommand(), model.CancelCommand()));
    SetInitialFocus(source_);
}

// ---- Wavelet ----

WaveletView::~WaveletView() { DeleteChildren(this); }

WaveletView::WaveletView(std::shared_ptr<WaveletDialogViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("WaveletView"));
    // The lambdas below capture this reference and not the shared pointer. They stay valid because
    // the view holds the model until its children, and their bindings with them, have been
    // deleted.
    WaveletDialogViewModel& m = *viewModel_;
    QVBoxLayout* root = DialogStack(this, 16, "Ui.WaveletDenoise", 14);
    // This slider is continuous like the others, so SetScales can receive fractions between two
    // levels. The label shows ScalesText, the model's own wording of the value.
    AddValueRow(
        this, root, m, "ScalesValue", "Ui.DecompositionScalesLevels", "ScalesSlider", "ScalesLabel",
        {WaveletDialogViewModel::MinScales, WaveletDialogViewModel::MaxScales}, 0, [&m] { return m.ScalesValue(); },
        [&m](double v) { m.SetScales(v); }, [&m] { return m.ScalesText(); });
    // Strength runs from 0 to 1, so one slider position is worth 0.001. The top margin of 6 sets
    // this row apart from the one above.
    AddValueRow(
        this, root, m, "StrengthValue", "Ui.DenoisingStrength", "StrengthSlider", "StrengthLabel", {0, 1}, 6,
        [&m] { return m.StrengthValue(); }, [&m](double v) { m.SetStrength(v); }, [&m] { return m.StrengthText(); });
    root->addStretch(1);
    root->addLayout(OkCancelRow(m.OkCommand(), m.CancelCommand(), [&m] { m.ResetValues(); }));
}

// ---- Vectorize ----

VectorizeView::~VectorizeView() { DeleteChildren(this); }

VectorizeView::VectorizeView(std::shared_ptr<VectorizeDialogViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("VectorizeView"));
    VectorizeDialogViewModel& m = *viewModel_;
    QVBoxLayout* root = DialogStack(this, 16, "Ui.VectorizeBitmap_2", 14);
    // A thousand steps over 0 to 255 make each position worth 0.255, so the threshold passed on is
    // seldom a whole number.
    AddValueRow(
        this, root, m, "ThresholdValue", "Ui.CutoffThreshold", "ThresholdSlider", "ThresholdLabel", {0, 255}, 0,
        [&m] { return m.ThresholdValue(); }, [&m](double v) { m.SetThreshold(v); }, [&m] { return m.ThresholdText(); });
    // The tolerance text depends on the language, which is looked up at each refresh instead of
    // being captured when the dialog is built.
    AddValueRow(
        this, root, m, "ToleranceValue", "Ui.SimplificationTolerancePx", "ToleranceSlider", "ToleranceLabel",
        {VectorizeDialogViewModel::MinTolerance, VectorizeDialogViewModel::MaxTolerance}, 6,
        [&m] { return m.ToleranceValue(); }, [&m](double v) { m.SetTolerance(v); },
        [&m] { return m.ToleranceText(I18nService::Instance().CurrentLanguage()); });
    root->addStretch(1);
    root->addLayout(OkCancelRow(m.OkCommand(), m.CancelCommand(), [&m] { m.ResetValues(); }));
}

// ---- Lens correction ----

namespace {

// A number box bound both ways: each edit that reads as a number goes to the
// model, and a model change the box does not already show replaces its text.
QLineEdit* NumberBox(QWidget* view, LensCorrectionDialogViewModel& model, const char* property, const char* name,
                     const double& (LensCorrectionDialogViewModel::*read)() const,
                     void (LensCorrectionDialogViewModel::*write)(const double&)) {
    auto* box = new QLineEdit(view);
    box->setObjectName(QString::fromLatin1(name));
    box->setFixedHeight(26);
    // The text is parsed and compared with the model before it is replaced. If the user types
    // 1.50, the model takes 1.5 and reports a change, but the box already reads as 1.5 and is left
    // alone, so the trailing zero and the cursor survive the user's own edit.
    Binding::Follow(box, model, property, [box, &model, read] {
        const double value = (model.*read)();
        const std::string& language = I18nService::Instance().CurrentLanguage();
        const std::optional<double> shown = CultureNumbers::Parse(language, box->text().toStdString());
        // NaN is unequal to itself, so it needs its own test; otherwise a box already showing NaN
        // would be rewritten at each change.
        if (shown && (*shown == value || (std::isnan(*shown) && std::isnan(value)))) return;
        // Without the blocker the formatted text would be parsed and written to the model,
        // replacing its value with whatever the display format kept of it.
        const QSignalBlocker quiet(box);
        box->setText(Binding::ToQt(CultureNumbers::FormatDisplay(language, value)));
    });
    // The language's separator or a point: what the box shows reads back.
    QObject::connect(box, &QLineEdit::textChanged, box, [&model, write](const QString& text) {
        // Text that does not parse writes nothing: the model keeps its last number, and the box
        // keeps the unfinished text so that the user can go on typing.
        if (const std::optional<double> value =
                CultureNumbers::Parse(I18nService::Instance().CurrentLanguage(), text.toStdString()))
            (model.*write)(*value);
    });
    return box;
}

// A literal takes precedence and stays the same in each language; the key may be null only when a
// literal is given, as for the coefficient names. With a key, the text follows the language.
QLabel* FieldLabel(QWidget* view, const char* key, const char* literal = nullptr) {
    auto* label = dialog::PlainLabel(view, literal ? QString::fromLatin1(literal) : QString());
    if (!literal) panel::FollowKey(label, key);
    panel::SetPixelSize(label, 10);
    label->setContentsMargins(0, 0, 6, 0);
    return label;
}

}  // namespace

LensCorrectionView::~LensCorrectionView() { DeleteChildren(this); }

LensCorrectionView::LensCorrectionView(std::shared_ptr<LensCorrectionDialogViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("LensCorrectionView"));
    LensCorrectionDialogViewModel& m = *viewModel_;
    using VM = LensCorrectionDialogViewModel;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 16);
    root->setSpacing(8);
    auto* heading = dialog::PlainLabel(this);
    heading->setObjectName(QStringLiteral("LensCorrectionHeading"));
    panel::FollowKey(heading, "Ui.LensCorrectionTitle");
    panel::SetPixelSize(heading, 14, true);
    root->addWidget(heading);
    auto* description = dialog::PlainLabel(this);
    panel::FollowKey(description, "Ui.LensCorrectionDescription");
    panel::SetPixelSize(description, 10);
    description->setWordWrap(true);
    root->addWidget(description);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 10, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);
    auto* profile = new QComboBox(this);
    profile->setObjectName(QStringLiteral("LensProfile"));
    profile->setFixedHeight(26);
    // A language change rebuilds the entries, since their texts are fixed once added. Clearing
    // drops the selection and the first new entry takes it, so signals are blocked and the model's
    // index is put back at the end. The order of the entries defines the index: generic is 0, none
    // is 1.
    Binding::FollowLanguage(profile, [profile, &m] {
        const QSignalBlocker quiet(profile);
        profile->clear();
        profile->addItem(Binding::Localised("Ui.LensCorrectionProfileGeneric"));
        profile->addItem(Binding::Localised("Ui.LensCorrectionProfileNone"));
        profile->setCurrentIndex(m.SelectedProfileIndex());
    });
    // The binding above answers to the language; this one answers to the model and moves the
    // selection without rebuilding the list.
    Binding::Follow(profile, m, "SelectedProfileIndex", [profile, &m] {
        const QSignalBlocker quiet(profile);
        profile->setCurrentIndex(m.SelectedProfileIndex());
    });
    connect(profile, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A combo box reports -1 when nothing is selected, and that is no profile index.
        if (index >= 0) viewModel_->SetSelectedProfileIndex(index);
    });
    QLabel* focalLabel = FieldLabel(this, "Ui.LensCorrectionFocal");
    // The member pointers name the getter and setter the box works through, and they must belong
    // to the property named in the string, or the box would listen to one value and edit another.
    QLineEdit* focal =
        NumberBox(this, m, "FocalLength35mm", "LensFocal", &VM::FocalLength35mm, &VM::SetFocalLength35mm);
    grid->addWidget(FieldLabel(this, "Ui.LensCorrectionProfile"), 0, 0);
    grid->addWidget(profile, 0, 1);
    grid->addWidget(focalLabel, 0, 2);
    grid->addWidget(focal, 0, 3);
    QLineEdit* k1 = NumberBox(this, m, "K1", "LensK1", &VM::K1, &VM::SetK1);
    QLineEdit* k2 = NumberBox(this, m, "K2", "LensK2", &VM::K2, &VM::SetK2);
    QLineEdit* p1 = NumberBox(this, m, "P1", "LensP1", &VM::P1, &VM::SetP1);
    QLineEdit* p2 = NumberBox(this, m, "P2", "LensP2", &VM::P2, &VM::SetP2);
    grid->addWidget(FieldLabel(this, nullptr, "K1"), 1, 0);
    grid->addWidget(k1, 1, 1);
    grid->addWidget(FieldLabel(this, nullptr, "K2"), 1, 2);
    grid->addWidget(k2, 1, 3);
    grid->addWidget(FieldLabel(this, nullptr, "P1"), 2, 0);
    grid->addWidget(p1, 2, 1);
    grid->addWidget(FieldLabel(this, nullptr, "P2"), 2, 2);
    grid->addWidget(p2, 2, 3);
    grid->addWidget(FieldLabel(this, "Ui.LensCorrectionScale"), 3, 0);
    grid->addWidget(NumberBox(this, m, "Scale", "LensScale", &VM::Scale, &VM::SetScale), 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    root->addLayout(grid);
    // The generic table gives the coefficients; only the manual lens takes them typed.
    Binding::Follow(this, m, "IsGenericProfile", [focalLabel, focal, k1, k2, p1, p2, &m] {
        const bool generic = m.IsGenericProfile();
        focalLabel->setVisible(generic);
        focal->setVisible(generic);
        for (QLineEdit* box : {k1, k2, p1, p2}) box->setReadOnly(generic);
    });

    auto* summary = dialog::PlainLabel(this);
    summary->setObjectName(QStringLiteral("LensProfileSummary"));
    summary->setWordWrap(true);
    summary->setStyleSheet(QStringLiteral(
        "QLabel { color: #1F2937; font-size: 11px; border-radius: 4px; padding: 8px 10px; "
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #F7FAFF, stop:0.55 #DCE7F6, stop:1 #C7D8EF); }"));
    // The model composes the whole summary; the view passes in the language current at the time of
    // the refresh.
    Binding::Follow(summary, m, "ProfileSummary", [summary, &m] {
        summary->setText(Binding::ToQt(m.ProfileSummary(I18nService::Instance().CurrentLanguage())));
    });
    root->addSpacing(4);
    root->addWidget(summary);
    auto* note = dialog::PlainLabel(this);
    note->setObjectName(QStringLiteral("LensCorrectionNote"));
    panel::FollowKey(note, "Ui.LensCorrectionNote");
    panel::SetPixelSize(note, 10);
    note->setWordWrap(true);
    root->addWidget(note);
    auto* status = dialog::PlainLabel(this);
    status->setObjectName(QStringLiteral("LensCorrectionStatus"));
    status->setWordWrap(true);
    status->setStyleSheet(QStringLiteral("color: #D9534F; font-size: 10px;"));
    Binding::Follow(status, m, "StatusMessage", [status, &m] {
        status->setText(Binding::ToQt(m.StatusMessage()));
        // An empty message hides the label, so the layout gives it no space; a later message
        // brings it back.
        status->setVisible(!m.StatusMessage().empty());
    });
    root->addWidget(status);
    root->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 12, 0, 0);
    // This dialog has its own captions for both buttons, so it makes them and connects them to the
    // commands here, where the others use OkCancelRow.
    QPushButton* cancel = dialog::KeyedButton(this, "LensCorrectionCancelButton", "Ui.LensCorrectionCancel", 90);
    QPushButton* apply = dialog::KeyedButton(this, "LensCorrectionApplyButton", "Ui.LensCorrectionApply", 90);
    connect(cancel, &QPushButton::clicked, this, [this] { viewModel_->CancelCommand().Execute({}); });
    connect(apply, &QPushButton::clicked, this, [this] { viewModel_->ApplyCommand().Execute({}); });
    QPushButton* reset = dialog::ResetButton(this, [this] { viewModel_->ResetValues(); });
    // ActionRole marks Reset as a button that neither accepts nor rejects, so the button box keeps
    // it apart from Apply and Cancel in its ordering.
    buttons->addWidget(dialog::FootButtons(this, apply, cancel, {{reset, QDialogButtonBox::ActionRole}}));
    root->addLayout(buttons);
}

}  // namespace zamo
