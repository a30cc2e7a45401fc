#include "app/documents/DocumentSetupViews.h"

#include <array>
#include <memory>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"

namespace zamo {

using dialog::Named;
using panel::Tr;

namespace {

// Cancel and the confirming button (the default one) at the foot.
QHBoxLayout* ButtonRow(QWidget* parent, QPushButton*& confirm, const char* confirmName, const char* confirmKey,
                       QPushButton*& cancel) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 16, 0, 0);
    cancel = dialog::KeyedButton(parent, "CancelButton", "Ui.CancelButton", 80);
    confirm = dialog::KeyedButton(parent, confirmName, confirmKey, 80);
    row->addWidget(dialog::FootButtons(parent, confirm, cancel));
    return row;
}

}  // namespace

// ---- New document ----

NewDocumentView::NewDocumentView(std::shared_ptr<NewDocumentDialogViewModel> model, QWidget* parent)
    : EditorDialogView(parent), model_(std::move(model)) {
    setObjectName(QStringLiteral("NewDocumentView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    auto* form = new QFormLayout;
    column->addLayout(form);
    auto* name = Named(new QLineEdit(Binding::ToQt(model_->DocumentName), this), "Name");
    auto* width = Named(new QDoubleSpinBox(this), "Width");
    auto* height = Named(new QDoubleSpinBox(this), "Height");
    auto* unit = Named(new QComboBox(this), "Unit");
    for (const char* key : {"Ui.PixelsPx", "Ui.InchesIn", "Ui.CentimetersCm"}) unit->addItem(Tr(key));
    auto* dpi = Named(new QSpinBox(this), "Dpi");
    dpi->setRange(NewDocumentDialogViewModel::MinDpi, NewDocumentDialogViewModel::MaxDpi);
    auto* portrait = Named(new QPushButton(Tr("Ui.Portrait"), this), "Portrait");
    auto* landscape = Named(new QPushButton(Tr("Ui.Landscape"), this), "Landscape");
    for (QPushButton* chip : {portrait, landscape}) {
        chip->setCheckable(true);
        chip->setAutoDefault(false);
    }
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(portrait);
    orientation->addWidget(landscape);
    orientation->addStretch(1);
    auto* transparent = Named(new QCheckBox(Tr("Ui.TransparentBackground"), this), "Transparent");
    auto* artboard = Named(new QCheckBox(Tr("Ui.Artboard"), this), "ArtboardCheckBox");
    artboard->setToolTip(Tr("Ui.CreateThisDocumentAsAnArtboardDocumentDefaultArt"));
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFixedHeight(17);  // a 1 px bar with 8 above and below
    auto* search = Named(new QLineEdit(this), "PresetSearch");
    search->setPlaceholderText(Tr("Ui.SearchPresetsNameOrSize"));
    auto* category = Named(new QComboBox(this), "PresetCategory");
    // Each category shown in the language chosen, in the model's order; the
    // model keeps its English name.
    static constexpr const char* CategoryKeys[] = {
        "Ui.PresetCategoryAll",    "Ui.PresetCategoryPhoto",  "Ui.PresetCategoryPrint", "Ui.PresetCategoryScreen",
        "Ui.PresetCategorySocial", "Ui.PresetCategoryMobile", "Ui.PresetCategoryFilm"};
    const std::vector<std::string>& categories = NewDocumentDialogViewModel::Categories();
    for (size_t c = 0; c < categories.size(); ++c)
        category->addItem(c < std::size(CategoryKeys) ? Tr(CategoryKeys[c]) : Binding::ToQt(categories[c]),
                          Binding::ToQt(categories[c]));
    auto* presets = Named(new QListWidget(this), "Presets");
    presets->setMaximumHeight(174);
    presets->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    form->addRow(Tr("Ui.Name"), name);
    form->addRow(Tr("Ui.Width"), width);
    form->addRow(Tr("Ui.Height_2"), height);
    form->addRow(Tr("Ui.Unit"), unit);
    form->addRow(Tr("Ui.ResolutionDPI"), dpi);
    form->addRow(Tr("Ui.Orientation"), orientation);
    form->addRow(transparent);
    form->addRow(artboard);
    form->addRow(separator);
    form->addRow(dialog::PlainLabel(this, Tr("Ui.Presets_2")));
    form->addRow(search);
    form->addRow(category);
    form->addRow(presets);
    column->addStretch(1);
    QPushButton *create = nullptr, *cancel = nullptr;
    column->addLayout(ButtonRow(this, create, "CreateButton", "Ui.Create", cancel));

    // Every value comes from the model; the widgets only show it again.
    auto shownLimits = std::make_shared<std::array<double, 3>>();
    auto refresh = [this, width, height, unit, dpi, portrait, landscape, create, presets, shownLimits] {
        const QSignalBlocker b1(width), b2(height), b3(unit), b4(dpi), b5(presets);
        // A box takes a value only where it changed, and its limits only
        // when they changed: either formats the text anew, which broke into
        // a number being typed ("8" of "8.5" became "8.000" before the point).
        const std::array limits{model_->DisplayMinimum(), model_->DisplayMaximum(), model_->DisplayIncrement()};
        const bool newLimits = *shownLimits != limits;
        *shownLimits = limits;
        for (auto [box, value] :
             {std::pair{width, model_->DisplayWidth()}, std::pair{height, model_->DisplayHeight()}}) {
            if (newLimits) {
                box->setDecimals(model_->DisplayDecimals());
                box->setSingleStep(limits[2]);
                box->setRange(limits[0], limits[1]);
            }
            if (box->value() != box->valueFromText(box->textFromValue(value))) box->setValue(value);
        }
        unit->setCurrentIndex(static_cast<int>(model_->Unit()));
        dpi->setValue(model_->Dpi());
        portrait->setChecked(model_->Orientation() == DocumentOrientation::Portrait);
        landscape->setChecked(model_->Orientation() == DocumentOrientation::Landscape);
        create->setEnabled(model_->CanCreate());
        presets->clear();
        for (int index : model_->FilteredPresets()) {
            const auto& preset = model_->Presets()[static_cast<size_t>(index)];
            auto* item = new QListWidgetItem(Binding::ToQt(preset.Name + "  " + preset.Dimensions()), presets);
            item->setData(Qt::UserRole, index);
            if (index == model_->SelectedPreset()) item->setSelected(true);
        }
    };
    refresh();
    transparent->setChecked(model_->TransparentBackground);
    artboard->setChecked(model_->UseArtboard);
    changed_ = ScopedSubscription(model_->Changed, refresh);
    NewDocumentDialogViewModel* m = model_.get();
    connect(name, &QLineEdit::textEdited, this, [m](const QString& t) { m->DocumentName = t.toStdString(); });
    connect(width, &QDoubleSpinBox::valueChanged, this, [m](double v) { m->SetDisplayWidth(v); });
    connect(height, &QDoubleSpinBox::valueChanged, this, [m](double v) { m->SetDisplayHeight(v); });
    connect(unit, &QComboBox::currentIndexChanged, this, [m](int i) { m->SetUnit(static_cast<LengthUnit>(i)); });
    connect(dpi, &QSpinBox::valueChanged, this, [m](int v) { m->SetDpi(v); });
    connect(portrait, &QPushButton::clicked, this, [m] { m->SelectOrientation(DocumentOrientation::Portrait); });
    connect(landscape, &QPushButton::clicked, this, [m] { m->SelectOrientation(DocumentOrientation::Landscape); });
    connect(transparent, &QCheckBox::toggled, this, [m](bool on) { m->TransparentBackground = on; });
    connect(artboard, &QCheckBox::toggled, this, [m](bool on) { m->UseArtboard = on; });
    connect(search, &QLineEdit::textEdited, this, [m](const QString& t) { m->SetSearchText(t.toStdString()); });
    connect(category, &QComboBox::currentIndexChanged, this,
            [m, category](int) { m->SelectCategory(category->currentData().toString().toStdString()); });
    // After the click has been handled: taking the preset rebuilds the list.
    connect(presets, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int index = item->data(Qt::UserRole).toInt();
        QTimer::singleShot(0, this, [this, index] { model_->SelectPreset(index); });
    });
    connect(create, &QPushButton::clicked, this, [this] {
        confirmed_ = true;
        RequestClose();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        confirmed_ = false;
        RequestClose();
    });
}

bool NewDocumentView::CancelOnEscape() {
    confirmed_ = false;
    RequestClose();
    return true;
}

// ---- Canvas size and image size ----

SizeDialogView::SizeDialogView(std::shared_ptr<SizeDialogModel> model, QWidget* parent)
    : EditorDialogView(parent), model_(std::move(model)) {
    const bool canvas = model_->DialogKind() == SizeDialogModel::Kind::CanvasSize;
    setObjectName(canvas ? QStringLiteral("CanvasSizeView") : QStringLiteral("ImageSizeView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    auto* form = new QFormLayout;
    column->addLayout(form);
    auto* width = new QLineEdit(QString::number(model_->Width()), this);
    auto* height = new QLineEdit(QString::number(model_->Height()), this);
    width->setObjectName(canvas ? QStringLiteral("CanvasWidthBox") : QStringLiteral("ImageWidthBox"));
    // The dialog opens in the width with its number selected, so that what is
    // typed first replaces it rather than running on after it.
    width->setFocus();
    width->selectAll();
    height->setObjectName(canvas ? QStringLiteral("CanvasHeightBox") : QStringLiteral("ImageHeightBox"));
    auto* lock = new QCheckBox(Tr("Ui.LockAspectRatio"), this);
    lock->setObjectName(canvas ? QStringLiteral("CanvasAspectLock") : QStringLiteral("ImageAspectLock"));
    lock->setChecked(model_->LockAspectRatio);
    form->addRow(Tr("Ui.Width"), width);
    form->addRow(Tr("Ui.Height_2"), height);
    form->addRow(lock);
    SizeDialogModel* m = model_.get();
    connect(lock, &QCheckBox::toggled, this, [m](bool on) { m->LockAspectRatio = on; });
    auto pair = [m](bool isWidth, QLineEdit* other) {
        return [m, isWidth, other](const QString& text) {
            if (const auto derived = m->OnSizeEdited(isWidth, text.toStdString())) {
                const QSignalBlocker block(other);
                other->setText(Binding::ToQt(*derived));
            }
        };
    };
    connect(width, &QLineEdit::textEdited, this, pair(true, height));
    connect(height, &QLineEdit::textEdited, this, pair(false, width));
    if (canvas) {
        form->addRow(dialog::PlainLabel(this, Tr("Ui.AnchorWhichPartStaysFixed")));
        auto* grid = new QGridLayout;
        grid->setSpacing(2);
        auto cells = std::make_shared<std::vector<QPushButton*>>();
        auto paint = [m, cells] {
            for (int i = 0; i < 9; ++i)
                (*cells)[static_cast<size_t>(i)]->setStyleSheet(i / 3 == m->AnchorRow() && i % 3 == m->AnchorColumn()
                                                                    ? "background:#ADD8E6"
                                                                    : "background:#D3D3D3");
        };
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                auto* cell = new QPushButton(this);
                cell->setObjectName(QStringLiteral("Anchor%1%2").arg(row).arg(col));
                cell->setFixedSize(38, 38);
                cell->setAutoDefault(false);
                grid->addWidget(cell, row, col);
                cells->push_back(cell);
                connect(cell, &QPushButton::clicked, this, [m, paint, row, col] {
                    m->SelectAnchor(row, col);
                    paint();
                });
            }
        paint();
        form->addRow(grid);
    }
    column->addStretch(1);
    QLabel* refusal = dialog::ErrorLine(this, 12);
    refusal->setObjectName(QStringLiteral("SizeRefusal"));
    column->addWidget(refusal);
    QPushButton *ok = nullptr, *cancel = nullptr;
    column->addLayout(ButtonRow(this, ok, "OkButton", "Ui.OkButton", cancel));
    // OK checks both fields; a refusal marks them, says what to type and
    // keeps the dialog open.
    connect(ok, &QPushButton::clicked, this, [this, width, height, refusal] {
        if (model_->Confirm(width->text().toStdString(), height->text().toStdString())) {
            confirmed_ = true;
            RequestClose();
            return;
        }
        for (QLineEdit* box : {width, height}) box->setStyleSheet(QStringLiteral("border: 1px solid #FF0000"));
        refusal->setText(Tr(model_->RefusalKey().c_str()));
        refusal->show();
        // A dialog of a fixed size grows to show the line whole.
        QWidget* frame = window();
        if (frame != this && frame->minimumSizeHint().height() > frame->height())
            frame->setFixedSize(frame->width(), frame->minimumSizeHint().height());
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        confirmed_ = false;
        RequestClose();
    });
}

bool SizeDialogView::CancelOnEscape() {
    confirmed_ = false;
    RequestClose();
    return true;
}

}  // namespace zamo
