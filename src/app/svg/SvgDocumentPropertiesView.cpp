/*
 * Builds the dialog's fields from the model, and hands them back to the model when Apply is
 * pressed. The model owns the rules: the view copies texts and indices into it, asks it to apply,
 * and shows its validation message or closes. A change of unit goes to the model at once and the
 * size fields are read back from it, whereas the other fields reach the model only on Apply. The
 * outcome stays in the view for the caller to read after closing.
 */
#include "app/svg/SvgDocumentPropertiesView.h"

#include <algorithm>
#include <array>
#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "shell/i18n/I18nService.h"
#include "shell/svg/SvgDocumentPropertiesDialogModel.h"

namespace zamo {
namespace {

using Model = SvgDocumentPropertiesDialogModel;

QLabel* KeyedLabel(QWidget* parent, const char* key, int size = 11) {
    QLabel* label = dialog::PlainLabel(parent);
    panel::FollowKey(label, key);
    panel::SetPixelSize(label, size);
    return label;
}

QLabel* SectionTitle(QWidget* parent, const char* key) {
    QLabel* title = dialog::PlainLabel(parent);
    panel::FollowKey(title, key);
    panel::SetPixelSize(title, 12, true);
    panel::SetTextColor(title, "TextPrimaryBrush", "#E6E6E6");
    return title;
}

// The entries are translated once, when the box is built. They keep the order of the array, so an
// entry's position is the index that the model stores, and reordering the array changes what an
// index means.
template <size_t N>
QComboBox* Choices(QWidget* parent, const char* name, const std::array<std::string_view, N>& items, int index) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    for (std::string_view item : items) box->addItem(Binding::ToQt(I18nService::Instance().Translate(item)));
    box->setCurrentIndex(index);
    return box;
}

QLabel* UnitLabel(QWidget* parent, const char* name) {
    QLabel* label = KeyedLabel(parent, "Ui.Px");
    label->setObjectName(QLatin1String(name));
    // Each label gets its own effect, because Qt ties an effect to a single widget; the label
    // takes ownership of it.
    auto* faded = new QGraphicsOpacityEffect(label);
    faded->setOpacity(0.7);
    label->setGraphicsEffect(faded);
    return label;
}

}  // namespace

// Defaulted here rather than in the header, where the apply struct is only declared: deleting the
// held result needs the complete type.
SvgDocumentPropertiesView::~SvgDocumentPropertiesView() = default;

SvgDocumentPropertiesView::SvgDocumentPropertiesView(std::shared_ptr<Model> model, QWidget* parent)
    : EditorDialogView(parent),
      model_(std::move(model)),
      result_(std::make_unique<std::optional<SvgDocumentPropertiesApply>>()) {
    // The member is tested because the parameter has already been moved from. The check must come
    // before the fields below, which read the model.
    if (!model_) throw ArgumentNullError("model");
    setObjectName(QStringLiteral("SvgDocumentPropertiesView"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 16);
    root->setSpacing(10);

    root->addWidget(SectionTitle(this, "Ui.CanvasViewBox"));
    auto* size = new QGridLayout;
    size->setHorizontalSpacing(8);
    size->setVerticalSpacing(6);
    width_ = new QLineEdit(this);
    width_->setObjectName(QStringLiteral("WidthBox"));
    height_ = new QLineEdit(this);
    height_->setObjectName(QStringLiteral("HeightBox"));
    widthUnit_ = UnitLabel(this, "WidthUnitLabel");
    heightUnit_ = UnitLabel(this, "HeightUnitLabel");
    size->addWidget(KeyedLabel(this, "Ui.Width_2"), 0, 0);
    size->addWidget(width_, 0, 1);
    size->addWidget(widthUnit_, 0, 2);
    size->addWidget(KeyedLabel(this, "Ui.Height"), 1, 0);
    size->addWidget(height_, 1, 1);
    size->addWidget(heightUnit_, 1, 2);
    // Only the middle column stretches, so the edit boxes take the spare width and the labels and
    // units stay narrow.
    size->setColumnStretch(1, 1);
    root->addLayout(size);

    auto* units = new QHBoxLayout;
    units->setSpacing(8);
    units->addWidget(KeyedLabel(this, "Ui.Units"));
    unit_ = Choices(this, "UnitBox", Model::UnitChoices, 0);
    unit_->setFixedWidth(110);
    units->addWidget(unit_);
    units->addStretch(1);
    QLabel* position = KeyedLabel(this, "Ui.Position");
    position->setObjectName(QStringLiteral("PositionLabel"));
    position->setContentsMargins(14, 0, 0, 0);
    units->addWidget(position);
    anchorX_ = Choices(this, "AnchorXBox", Model::AnchorXChoices, model_->AnchorXIndex);
    anchorY_ = Choices(this, "AnchorYBox", Model::AnchorYChoices, model_->AnchorYIndex);
    units->addWidget(anchorX_);
    units->addSpacing(6);
    units->addWidget(anchorY_);
    root->addLayout(units);

    root->addWidget(SectionTitle(this, "Ui.Background"));
    backdrop_ = Choices(this, "BackdropBox", Model::BackdropChoices, model_->BackdropIndex);
    backdrop_->setFixedWidth(220);
    root->addWidget(backdrop_, 0, Qt::AlignLeft);

    root->addWidget(SectionTitle(this, "Ui.Grid"));
    auto* grid = new QHBoxLayout;
    grid->setSpacing(8);
    grid->addWidget(KeyedLabel(this, "Ui.Spacing"));
    spacing_ = new QLineEdit(Binding::ToQt(model_->GridSpacingText), this);
    spacing_->setObjectName(QStringLiteral("GridSpacingBox"));
    grid->addWidget(spacing_, 1);
    grid->addWidget(UnitLabel(this, "GridSpacingUnitLabel"));
    root->addLayout(grid);
    grid_ = new QCheckBox(this);
    grid_->setObjectName(QStringLiteral("GridVisibleCheck"));
    panel::FollowKey(grid_, "Ui.ShowGrid");
    grid_->setChecked(model_->GridVisible);
    root->addWidget(grid_);

    QLabel* note = KeyedLabel(this, "Ui.ResizingRewritesTheCanvasGridAndBackgroundAreVie", 10);
    note->setObjectName(QStringLiteral("NoteText"));
    note->setWordWrap(true);
    panel::SetTextColor(note, "TextSecondaryBrush", "#A0A0A0");
    root->addWidget(note);
    validation_ = dialog::ErrorLine(this, 11);
    validation_->setObjectName(QStringLiteral("ValidationText"));
    root->addWidget(validation_);
    root->addStretch(1);

    auto* buttons = new QHBoxLayout;
    QPushButton* cancel = dialog::KeyedButton(this, "CancelButton", "Ui.Cancel", 90);
    QPushButton* apply = dialog::KeyedButton(this, "ApplyButton", "Ui.Apply", 90);
    buttons->addWidget(dialog::FootButtons(this, apply, cancel));
    root->addLayout(buttons);

    // The size fields were created empty; this first fill takes their texts and unit from the
    // model.
    ShowSizes();
    connect(unit_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A combo box reports -1 when it has no selection; clamping turns that into 0, so the cast
        // always gets a value from 0 to 2. The entries of the unit box must therefore stand in the
        // order of the enum.
        model_->SetUnit(static_cast<Model::Unit>(std::clamp(index, 0, 2)));
        ShowSizes();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { RequestClose(); });
    connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
    SetInitialFocus(width_);
}

// The reference points into the view, so copy the result if it is needed after the view is gone.
const std::optional<SvgDocumentPropertiesApply>& SvgDocumentPropertiesView::Result() const { return *result_; }

// Overwrites whatever the size boxes hold with the model's texts, and sets both unit labels to
// match.
void SvgDocumentPropertiesView::ShowSizes() {
    width_->setText(Binding::ToQt(model_->WidthText));
    height_->setText(Binding::ToQt(model_->HeightText));
    // The unit as its box names it, in the interface's language.
    const QString unit = Binding::ToQt(I18nService::Instance().Translate(model_->UnitLabel()));
    widthUnit_->setText(unit);
    heightUnit_->setText(unit);
}

// All fields are copied before the model is asked, so it judges one consistent set. Each attempt
// replaces the earlier result, which means that a refused Apply also clears it.
void SvgDocumentPropertiesView::Apply() {
    model_->WidthText = width_->text().toStdString();
    model_->HeightText = height_->text().toStdString();
    model_->GridSpacingText = spacing_->text().toStdString();
    model_->AnchorXIndex = anchorX_->currentIndex();
    model_->AnchorYIndex = anchorY_->currentIndex();
    model_->BackdropIndex = backdrop_->currentIndex();
    model_->GridVisible = grid_->isChecked();
    *result_ = model_->Apply();
    // The model's message is looked up in the interface language only for display. When it is
    // empty the line is hidden, so an error from an earlier attempt does not linger.
    validation_->setText(Binding::ToQt(I18nService::Instance().Translate(model_->ValidationMessage)));
    validation_->setVisible(!model_->ValidationMessage.empty());
    // Without a result the dialog stays open, with the user's entries still in the fields to be
    // corrected.
    if (*result_) RequestClose();
}

}  // namespace zamo
