#include "app/documents/DocumentSetupViews.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/ClampingNumberBox.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/FlowLayout.h"
#include "app/widgets/PanelControls.h"
#include "app/widgets/ThemeLookup.h"
#include "app/widgets/TrimmedNumberBox.h"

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

// A form's caption that follows the language.
QLabel* Caption(QWidget* parent, const char* key) {
    QLabel* label = dialog::PlainLabel(parent);
    panel::FollowKey(label, key);
    return label;
}

// The card area shows three rows of cards and scrolls for more.
constexpr int PresetCardsMaxHeight = 174;
constexpr int PresetCardWidth = 118;
constexpr int PresetCardHeight = 54;
constexpr int PresetSwatchMaxExtent = 22;
constexpr int PresetSwatchMinExtent = 5;

QString ThemeName(std::string_view key, const char* fallback) {
    return ThemeLookup::Instance().color(key, QColor(QLatin1String(fallback))).name(QColor::HexArgb);
}

// The swatch of a preset's proportions: the longer side at full extent, the
// shorter one in proportion but never so thin that it vanishes.
QSize SwatchSize(int32_t width, int32_t height) {
    const double ratio = static_cast<double>(width) / std::max(height, 1);
    const auto shorter = [](double extent) {
        return static_cast<int>(std::lround(std::max<double>(PresetSwatchMinExtent, extent)));
    };
    if (ratio >= 1) return {PresetSwatchMaxExtent, shorter(PresetSwatchMaxExtent / ratio)};
    return {shorter(PresetSwatchMaxExtent * ratio), PresetSwatchMaxExtent};
}

// The presets whose names are words, with their keys; the others are names
// of formats and devices, the same in every language.
QString PresetName(const std::string& name) {
    static constexpr std::pair<std::string_view, const char*> keys[] = {{"Square", "Ui.PresetSquare"},
                                                                        {"Letter", "Ui.PresetLetter"},
                                                                        {"Instagram Post", "Ui.PresetInstagramPost"},
                                                                        {"Instagram Story", "Ui.PresetInstagramStory"},
                                                                        {"Facebook Post", "Ui.PresetFacebookPost"},
                                                                        {"X Post", "Ui.PresetXPost"}};
    for (const auto& [english, key] : keys)
        if (name == english) return Tr(key);
    return Binding::ToQt(name);
}

// A line of a card in the current language, cut with an ellipsis where it
// does not fit (the card's tool tip holds the whole name); the card takes
// the clicks on it.
QLabel* CardLine(QWidget* card, std::function<QString()> text, double size, bool semiBold, std::string_view colour,
                 const char* fallback, int room) {
    auto* line = dialog::PlainLabel(card);
    panel::SetPixelSize(line, size, semiBold);
    panel::SetTextColor(line, colour, fallback);
    Binding::FollowLanguage(line, [line, text = std::move(text), room] {
        line->setText(line->fontMetrics().elidedText(text(), Qt::ElideRight, room));
    });
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    return line;
}

// One preset as a card: the swatch beside its name over its size.
QPushButton* PresetCard(QWidget* parent, const NewDocumentDialogViewModel::Preset& preset) {
    auto* card = Named(new QPushButton(parent), "PresetCard");
    Binding::FollowLanguage(card, [card, name = preset.Name] {
        card->setAccessibleName(PresetName(name));
        card->setToolTip(card->accessibleName());
    });
    card->setFixedSize(PresetCardWidth, PresetCardHeight);
    card->setCheckable(true);
    card->setAutoDefault(false);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(8, 0, 6, 0);
    row->setSpacing(8);
    auto* swatch = Named(new QFrame(card), "PresetSwatch");
    swatch->setFixedSize(SwatchSize(preset.Width, preset.Height));
    swatch->setAttribute(Qt::WA_TransparentForMouseEvents);
    swatch->setStyleSheet(
        QStringLiteral("QFrame#PresetSwatch { background: %1; border: 1px solid %2; border-radius: 2px; }")
            .arg(ThemeName("bg_hover", "#3E3E42"), ThemeName("PanelBorderBrush", "#3C3C3C")));
    row->addWidget(swatch, 0, Qt::AlignVCenter);
    const int room = PresetCardWidth - 8 - 6 - swatch->width() - 8;
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addStretch(1);
    lines->addWidget(CardLine(
        card, [name = preset.Name] { return PresetName(name); }, 12, true, "TextPrimaryBrush", "#F0F0F0", room));
    lines->addWidget(CardLine(
        card, [size = Binding::ToQt(preset.Dimensions())] { return size; }, 11, false, "TextSecondaryBrush", "#A0A0A0",
        room));
    lines->addStretch(1);
    row->addLayout(lines, 1);
    return card;
}

// The look of the cards: the panel's background, the hover one under the
// pointer and the accent around the selected card.
QString PresetCardStyle() {
    return QStringLiteral(
               "QPushButton#PresetCard { background: %1; border: 1px solid transparent; border-radius: 4px; }"
               "QPushButton#PresetCard:hover { background: %2; }"
               "QPushButton#PresetCard:checked { border-color: %3; }")
        .arg(ThemeName("bg_panel", "#252526"), ThemeName("bg_hover", "#3E3E42"), ThemeName("accent", "#1E90FF"));
}

// The chips of the dialog: the accent around the one chosen.
constexpr const char* ChipProperty = "zamoChip";
QString ChipStyle() {
    return QStringLiteral("QPushButton[zamoChip=\"true\"]:checked { border: 1px solid %1; border-radius: 3px; }")
        .arg(ThemeName("accent", "#1E90FF"));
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
    // The dialog opens in the name with it selected, so that a name typed
    // first replaces "Untitled" rather than running on after it.
    name->selectAll();
    SetInitialFocus(name);
    // Inches and centimetres read "8.5" and "15", not "8.500" and "15.000".
    // A size or resolution typed past the limits becomes the limit, not the
    // number without its last digit ("5000" pixels made 500).
    auto* width = Named(new ClampingNumberBox<TrimmedNumberBox>(this), "Width");
    auto* height = Named(new ClampingNumberBox<TrimmedNumberBox>(this), "Height");
    auto* unit = Named(new QComboBox(this), "Unit");
    static constexpr const char* UnitKeys[] = {"Ui.PixelsPx", "Ui.InchesIn", "Ui.CentimetersCm"};
    for (const char* key : UnitKeys) unit->addItem(Tr(key));
    Binding::FollowLanguage(unit, [unit] {
        for (int index = 0; index < unit->count(); ++index) unit->setItemText(index, Tr(UnitKeys[index]));
    });
    auto* dpi = Named(new ClampingNumberBox<QSpinBox>(this), "Dpi");
    dpi->setRange(NewDocumentDialogViewModel::MinDpi, NewDocumentDialogViewModel::MaxDpi);
    auto* portrait = Named(new QPushButton(this), "Portrait");
    auto* landscape = Named(new QPushButton(this), "Landscape");
    panel::FollowKey(portrait, "Ui.Portrait");
    panel::FollowKey(landscape, "Ui.Landscape");
    for (QPushButton* chip : {portrait, landscape}) {
        chip->setCheckable(true);
        chip->setAutoDefault(false);
        chip->setProperty(ChipProperty, true);
    }
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(portrait);
    orientation->addWidget(landscape);
    orientation->addStretch(1);
    auto* transparent = Named(new QCheckBox(this), "Transparent");
    auto* artboard = Named(new QCheckBox(this), "ArtboardCheckBox");
    panel::FollowKey(transparent, "Ui.TransparentBackground");
    panel::FollowKey(artboard, "Ui.Artboard");
    panel::FollowKey(artboard, "Ui.CreateThisDocumentAsAnArtboardDocumentDefaultArt", panel::KeyedText::ToolTip);
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFixedHeight(17);  // a 1 px bar with 8 above and below
    auto* search = Named(new QLineEdit(this), "PresetSearch");
    panel::FollowKey(search, "Ui.SearchPresetsNameOrSize", panel::KeyedText::Placeholder);
    // One chip per category, shown in the language chosen and in the
    // model's order; the model keeps its English name.
    static constexpr const char* CategoryKeys[] = {
        "Ui.PresetCategoryAll",    "Ui.PresetCategoryPhoto",  "Ui.PresetCategoryPrint", "Ui.PresetCategoryScreen",
        "Ui.PresetCategorySocial", "Ui.PresetCategoryMobile", "Ui.PresetCategoryFilm"};
    const std::vector<std::string>& categories = NewDocumentDialogViewModel::Categories();
    auto* categoryChips = Named(new QWidget(this), "PresetCategories");
    auto* chipFlow = new FlowLayout(categoryChips, 6, 6);
    std::vector<std::pair<QPushButton*, std::string>> chips;
    for (size_t c = 0; c < categories.size(); ++c) {
        auto* chip = new QPushButton(Binding::ToQt(categories[c]), categoryChips);
        if (c < std::size(CategoryKeys)) panel::FollowKey(chip, CategoryKeys[c]);
        chip->setObjectName(QStringLiteral("CategoryChip") + Binding::ToQt(categories[c]));
        chip->setCheckable(true);
        chip->setAutoDefault(false);
        chip->setProperty(ChipProperty, true);
        panel::SetPixelSize(chip, 12);
        chipFlow->addWidget(chip);
        chips.emplace_back(chip, categories[c]);
    }
    // A card per preset, all made once; the filter only hides and shows them.
    auto* presetArea = Named(new QScrollArea(this), "PresetCardsArea");
    presetArea->setFrameShape(QFrame::NoFrame);
    presetArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    presetArea->setWidgetResizable(true);
    auto* presetCards = Named(new QWidget(presetArea), "PresetCards");
    presetCards->setStyleSheet(PresetCardStyle());
    setStyleSheet(ChipStyle());
    auto* cardFlow = new FlowLayout(presetCards, 6, 6);
    std::vector<QPushButton*> cards;
    for (const auto& preset : model_->Presets()) {
        cards.push_back(PresetCard(presetCards, preset));
        cardFlow->addWidget(cards.back());
    }
    presetArea->setWidget(presetCards);
    const auto caption = [this](const char* key) { return Caption(this, key); };
    form->addRow(caption("Ui.Name"), name);
    form->addRow(caption("Ui.Width"), width);
    form->addRow(caption("Ui.Height_2"), height);
    form->addRow(caption("Ui.Unit"), unit);
    form->addRow(caption("Ui.ResolutionDPI"), dpi);
    form->addRow(caption("Ui.Orientation"), orientation);
    form->addRow(transparent);
    form->addRow(artboard);
    form->addRow(separator);
    form->addRow(caption("Ui.Presets_2"));
    form->addRow(search);
    form->addRow(categoryChips);
    form->addRow(presetArea);
    column->addStretch(1);
    QPushButton *create = nullptr, *cancel = nullptr;
    column->addLayout(ButtonRow(this, create, "CreateButton", "Ui.Create", cancel));

    // Every value comes from the model; the widgets only show it again.
    auto shownLimits = std::make_shared<std::array<double, 3>>();
    auto refresh = [this, width, height, unit, dpi, portrait, landscape, create, chips, cards, presetArea, cardFlow,
                    shownLimits] {
        const QSignalBlocker b1(width), b2(height), b3(unit), b4(dpi);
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
        for (const auto& [chip, category] : chips) chip->setChecked(category == model_->SelectedCategory());
        const std::vector<int> filtered = model_->FilteredPresets();
        for (size_t index = 0; index < cards.size(); ++index) {
            const int preset = static_cast<int>(index);
            cards[index]->setVisible(std::find(filtered.begin(), filtered.end(), preset) != filtered.end());
            cards[index]->setChecked(preset == model_->SelectedPreset());
        }
        // As high as the cards shown need, up to the most the area shows.
        const int frame = 2 * presetArea->frameWidth();
        presetArea->setFixedHeight(
            std::min(PresetCardsMaxHeight, cardFlow->heightForWidth(presetArea->width() - frame) + frame));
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
    // A click shows the model's choice again at once: pressing the selected
    // chip or card would otherwise leave it unmarked.
    for (const auto& chip : chips)
        connect(chip.first, &QPushButton::clicked, this, [m, refresh, category = chip.second] {
            m->SelectCategory(category);
            refresh();
        });
    for (size_t index = 0; index < cards.size(); ++index)
        connect(cards[index], &QPushButton::clicked, this, [m, refresh, index] {
            m->SelectPreset(static_cast<int>(index));
            refresh();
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
    auto* lock = new QCheckBox(this);
    panel::FollowKey(lock, "Ui.LockAspectRatio");
    lock->setObjectName(canvas ? QStringLiteral("CanvasAspectLock") : QStringLiteral("ImageAspectLock"));
    lock->setChecked(model_->LockAspectRatio);
    form->addRow(Caption(this, "Ui.Width"), width);
    form->addRow(Caption(this, "Ui.Height_2"), height);
    form->addRow(lock);
    SizeDialogModel* m = model_.get();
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
    // Turning the lock on brings the other field into proportion with the
    // one typed in last.
    connect(lock, &QCheckBox::toggled, this, [m, width, height, pair](bool on) {
        m->LockAspectRatio = on;
        if (!on) return;
        const bool fromWidth = m->LastEditedWidth();
        pair(fromWidth, fromWidth ? height : width)((fromWidth ? width : height)->text());
    });
    if (canvas) {
        form->addRow(Caption(this, "Ui.AnchorWhichPartStaysFixed"));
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
