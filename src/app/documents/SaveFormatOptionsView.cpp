/*
 * Builds the save options view from a view model and writes edits straight back into it.
 * File-local helpers put a control into the column, show the model's current value and hand user
 * changes to a store function, which here calls a model setter. The constructor adds the sections
 * whose flags are set, and a notice from the model refreshes the summary lines. Since edits are
 * stored at once, Cancel rolls nothing back; it closes with Confirmed false, which the opener has
 * to check.
 */
#include "app/documents/SaveFormatOptionsView.h"

#include <functional>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"

namespace zamo {

using panel::FollowKey;
using panel::SetPixelSize;

namespace {

using Model = SaveFormatOptionsDialogViewModel;

QLabel* Caption(QWidget* parent, const char* key) {
    auto* label = new QLabel(parent);
    FollowKey(label, key);
    SetPixelSize(label, 12);
    return label;
}

// A drop-down bound to an index of the view model; its items are keys, or
// English texts of the tables (filled in from their templates) shown in the
// active language.
QComboBox* Choice(QWidget* parent, QVBoxLayout* column, const char* captionKey, const char* objectName,
                  std::vector<const char*> items, bool keyed, int current, std::function<void(int)> store) {
    column->addWidget(Caption(parent, captionKey));
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(objectName));
    // Relabelled in place after a language switch, keeping the choice.
    Binding::FollowLanguage(combo, [combo, items = std::move(items), keyed] {
        // Unblocked, clear() would report index -1 and the first added item index 0, and store
        // would write both into the model. With choice 2 the model would pass through -1 and 0
        // before returning to 2.
        const QSignalBlocker block(combo);
        // Read before clear(), which drops the selection. While the combo has no items yet this is
        // -1, so nothing is chosen until the caller's index is set below.
        const int index = combo->currentIndex();
        combo->clear();
        for (const char* item : items) combo->addItem(keyed ? panel::Tr(item) : panel::TrText(item));
        combo->setCurrentIndex(index);
    });
    // The items are added in the callback above and nowhere else, so the index is set after it; an
    // empty combo would ignore it. The connection comes later still, so showing the model's value
    // is not stored as a new choice.
    combo->setCurrentIndex(current);
    QObject::connect(combo, &QComboBox::currentIndexChanged, parent, std::move(store));
    column->addWidget(combo);
    return combo;
}

// "Quality" with its value at the right, over a 1..100 slider.
QSlider* Quality(QWidget* parent, QVBoxLayout* column, const char* objectName, int current,
                 std::function<void(int)> store) {
    auto* row = new QHBoxLayout;
    row->addWidget(Caption(parent, "Ui.Quality"));
    row->addStretch(1);
    auto* value = new QLabel(QString::number(current), parent);
    value->setObjectName(QStringLiteral("QualityValue"));
    SetPixelSize(value, 12, true);
    row->addWidget(value);
    column->addLayout(row);
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QString::fromLatin1(objectName));
    // Set before the value, because a slider clamps to its range and starts out with 0 to 99: a
    // stored quality of 100 would become 99.
    slider->setRange(1, 100);
    slider->setSingleStep(1);
    slider->setTickInterval(1);
    slider->setValue(current);
    QObject::connect(slider, &QSlider::valueChanged, parent, [value, store = std::move(store)](int v) {
        value->setText(QString::number(v));
        store(v);
    });
    column->addWidget(slider);
    return slider;
}

QCheckBox* Check(QWidget* parent, QVBoxLayout* column, const char* key, const char* objectName, bool current,
                 std::function<void(bool)> store) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    FollowKey(box, key);
    box->setChecked(current);
    QObject::connect(box, &QCheckBox::toggled, parent, std::move(store));
    column->addWidget(box);
    return box;
}

}  // namespace

// A null model is replaced by a default one, so everything below may dereference model_. The
// section flags and ShowSummary are read once here; a later change to them adds or hides nothing.
SaveFormatOptionsView::SaveFormatOptionsView(std::shared_ptr<SaveFormatOptionsDialogViewModel> model, QWidget* parent)
    : EditorDialogView(parent), model_(model ? std::move(model) : std::make_shared<Model>()) {
    setObjectName(QStringLiteral("SaveFormatOptionsView"));
    Model& m = *model_;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto* heading = new QLabel(Binding::ToQt(m.Heading()), this);
    heading->setObjectName(QStringLiteral("HeadingText"));
    SetPixelSize(heading, 14, true);
    column->addWidget(heading);

    auto* summary = new QFrame(this);
    summary->setObjectName(QStringLiteral("SummaryBox"));
    summary->setFrameShape(QFrame::StyledPanel);
    auto* lines = new QVBoxLayout(summary);
    lines->setContentsMargins(10, 8, 10, 8);
    lines->setSpacing(2);
    auto* headline = new QLabel(Binding::ToQt(m.SummaryHeadline()), summary);
    headline->setObjectName(QStringLiteral("SummaryHeadline"));
    headline->setTextFormat(Qt::PlainText);
    SetPixelSize(headline, 12, true);
    auto* estimate = new QLabel(summary);
    estimate->setObjectName(QStringLiteral("EstimatedSizeText"));
    SetPixelSize(estimate, 11);
    auto* hint = new QLabel(summary);
    hint->setObjectName(QStringLiteral("QualityHintText"));
    SetPixelSize(hint, 11);
    for (QLabel* line : {headline, estimate, hint}) lines->addWidget(line);
    summary->setVisible(m.ShowSummary());
    column->addWidget(summary);
    const auto refresh = [model = model_, headline, estimate, hint] {
        headline->setText(Binding::ToQt(model->SummaryHeadline()));
        estimate->setText(Binding::ToQt(model->EstimatedSizeText()));
        hint->setText(Binding::ToQt(model->QualityHintText()));
        hint->setVisible(model->ShowQualityHint());
    };
    // The estimate and hint labels are still empty here, and the subscription below reports later
    // changes, not the present state.
    refresh();
    // One property name stands for the whole summary: a ShowQualityHint notice rereads headline,
    // estimate and hint together, and other names are ignored. A new summary line belongs in
    // refresh, not in a subscription of its own.
    auto changed = std::make_shared<ScopedSubscription>(m.PropertyChanged, [refresh](std::string_view name) {
        if (name == "ShowQualityHint") refresh();
    });
    // The subscription ends with the view; the model may live on.
    connect(this, &QObject::destroyed, [changed]() mutable { changed.reset(); });

    // The setter lambdas below hold copies of this pointer, so the model lives at least as long as
    // their connections.
    const std::shared_ptr<Model> vm = model_;
    if (m.ShowJpeg) Quality(this, column, "JpegQuality", m.JpegQuality(), [vm](int v) { vm->SetJpegQuality(v); });
    if (m.ShowPng) {
        Choice(this, column, "Ui.BitDepth", "PngBitDepth", {"8 bit/channel", "16 bit/channel"}, false,
               m.PngBitDepthIndex(), [vm](int i) { vm->SetPngBitDepthIndex(i); });
        // The list position is stored as it is, so the order of the items must match the model's
        // index: picking the third one, Ui.Grayscale, calls SetPngColorTypeIndex(2). Inserting or
        // reordering items changes what a choice means, here and in the other lists.
        Choice(this, column, "Ui.ColorType", "PngColorType",
               {"Ui.RGBAFullColorAlpha", "Ui.RGBNoAlpha", "Ui.Grayscale", "Ui.GrayscaleAlpha"}, true,
               m.PngColorTypeIndex(), [vm](int i) { vm->SetPngColorTypeIndex(i); });
    }
    if (m.ShowWebp) {
        Quality(this, column, "WebpQuality", m.WebpQuality(), [vm](int v) { vm->SetWebpQuality(v); });
        Check(this, column, "Ui.Lossless", "WebpLossless", m.WebpLossless(),
              [vm](bool on) { vm->SetWebpLossless(on); });
    }
    if (m.ShowTga) {
        Choice(this, column, "Ui.BitsPerPixel", "TgaBitsPerPixel", {"Ui.24BitNoAlpha", "Ui.32BitAlpha"}, true,
               m.TgaBppIndex(), [vm](int i) { vm->SetTgaBppIndex(i); });
        Check(this, column, "Ui.RLECompression", "TgaRle", m.TgaRle(), [vm](bool on) { vm->SetTgaRle(on); });
    }
    if (m.ShowPnm)
        Choice(this, column, "Ui.ColorType", "PnmColorType", {"Ui.ColorPPM", "Ui.GrayscalePGM", "Ui.BlackWhitePBM"},
               true, m.PnmColorTypeIndex(), [vm](int i) { vm->SetPnmColorTypeIndex(i); });
    if (m.ShowBmp)
        Choice(this, column, "Ui.BitsPerPixel", "BmpBitsPerPixel", {"Ui.24Bit", "Ui.32Bit"}, true, m.BmpBppIndex(),
               [vm](int i) { vm->SetBmpBppIndex(i); });
    if (m.ShowTiff)
        Choice(this, column, "Ui.Compression", "TiffCompression",
               {"Ui.LZWDefault", "Ui.None", "Ui.Deflate", "Ui.PackBits"}, true, m.TiffCompressionIndex(),
               [vm](int i) { vm->SetTiffCompressionIndex(i); });
    column->addStretch(1);

    auto* ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("OkButton"));
    FollowKey(ok, "Ui.OK");
    ok->setMinimumWidth(90);
    auto* cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    FollowKey(cancel, "Ui.Cancel");
    cancel->setMinimumWidth(90);
    column->addWidget(dialog::FootButtons(this, ok, cancel));
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(true); });
    connect(cancel, &QPushButton::clicked, this, [this] { Confirm(false); });
}

// The flag is set before RequestClose, so whoever reacts to the closing reads the new answer. It
// starts as false, so a close that bypasses this method counts as not confirmed.
void SaveFormatOptionsView::Confirm(bool confirmed) {
    confirmed_ = confirmed;
    RequestClose();
}

}  // namespace zamo
