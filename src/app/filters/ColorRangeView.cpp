/*
 * Builds the colour range dialog, where one colour can be edited as hex text or as three channel
 * boxes. An edit goes to ColorRangeDialogViewModel, and the fields are refreshed through their own
 * property bindings, so they do not talk to each other directly. The hex field is the exception to
 * plain two-way binding: a shared flag holds back its refresh while its own edit is being passed
 * to the model. ByteBox supplies the bound number boxes for the channels and for the fuzziness.
 */
#include "app/filters/ColorRangeView.h"

#include <functional>
#include <memory>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/mvvm/BoundControls.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/ClampingNumberBox.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "shell/filters/ColorRangeDialogViewModel.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

// A 0..255 box showing a byte property and writing it back.
QSpinBox* ByteBox(QWidget* owner, ColorRangeDialogViewModel& model, const char* property, const char* name,
                  std::function<uint8_t()> get, std::function<void(uint8_t)> set, int width) {
    auto* box = new ClampingNumberBox<QSpinBox>(owner);
    box->setObjectName(QString::fromLatin1(name));
    // Must come before the first setValue: a QSpinBox starts with the range 0 to 99, so a channel
    // of 200 would be cut to 99.
    box->setRange(0, 255);
    box->setFixedWidth(width);
    Binding::Follow(box, model, property, [box, get] {
        // Keeps a value coming from the model from being written straight back through
        // valueChanged.
        const QSignalBlocker quiet(box);
        box->setValue(get());
    });
    // The range set above makes the narrowing cast lossless. With a wider range, 256 would wrap to
    // 0.
    QObject::connect(box, &QSpinBox::valueChanged, box, [set](int value) { set(static_cast<uint8_t>(value)); });
    return box;
}

}  // namespace

// The child widgets go first because their callbacks read viewModel_, which is destroyed right
// after this body.
ColorRangeView::~ColorRangeView() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

ColorRangeView::ColorRangeView(std::shared_ptr<ColorRangeDialogViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("ColorRangeView"));
    ColorRangeDialogViewModel& model = *viewModel_;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 20);
    root->setSpacing(14);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    auto* hexLabel = new QLabel(this);
    panel::FollowKey(hexLabel, "Ui.ColorHex");
    auto* hex = new QLineEdit(this);
    hex->setObjectName(QStringLiteral("ColorRangeHex"));
    hex->setPlaceholderText(QStringLiteral("#RRGGBB"));
    hex->setFixedWidth(120);
    // While the user types, the field keeps what was typed (a short form
    // would otherwise be rewritten under the cursor); it shows the model's
    // form once editing ends.
    auto typing = std::make_shared<bool>(false);
    // Used both by the Hex binding and at the end of editing. Equal text returns early, so the
    // cursor and selection survive when there is nothing to change.
    const auto showHex = [this, hex] {
        const QString text = Binding::ToQt(viewModel_->Hex());
        if (hex->text() == text) return;
        const QSignalBlocker quiet(hex);
        hex->setText(text);
    };
    // The flag is held by a shared_ptr because both callbacks outlive the constructor and must see
    // the same value. It is false for changes from elsewhere, so raising the red box from 0 to 255
    // still updates the hex text at once.
    Binding::Follow(hex, model, "Hex", [typing, showHex] {
        if (!*typing) showHex();
    });
    connect(hex, &QLineEdit::textEdited, this, [this, typing](const QString& text) {
        *typing = true;
        // The flag is up for just this call, so it suppresses only notifications the model raises
        // before SetHex returns. One delivered later would rewrite the text under the cursor.
        viewModel_->SetHex(text.toStdString());
        *typing = false;
    });
    // Fires on Return or when the field loses focus, and ignores the flag: text that differs from
    // the model's form is replaced by it here.
    connect(hex, &QLineEdit::editingFinished, this, showHex);
    grid->addWidget(hexLabel, 0, 0, Qt::AlignVCenter);
    grid->addWidget(hex, 0, 1, Qt::AlignLeft);
    auto* rgbLabel = new QLabel(this);
    panel::FollowKey(rgbLabel, "Ui.RGB_2");
    auto* channels = new QHBoxLayout;
    channels->setSpacing(6);
    // Each box writes a single channel. The hex text follows through the Hex binding, not through
    // code in these handlers.
    channels->addWidget(ByteBox(
        this, model, "Red", "RedBox", [this] { return viewModel_->Red(); },
        [this](uint8_t v) { viewModel_->SetRed(v); }, 72));
    channels->addWidget(ByteBox(
        this, model, "Green", "GreenBox", [this] { return viewModel_->Green(); },
        [this](uint8_t v) { viewModel_->SetGreen(v); }, 72));
    channels->addWidget(ByteBox(
        this, model, "Blue", "BlueBox", [this] { return viewModel_->Blue(); },
        [this](uint8_t v) { viewModel_->SetBlue(v); }, 72));
    channels->addStretch(1);
    grid->addWidget(rgbLabel, 1, 0, Qt::AlignVCenter);
    grid->addLayout(channels, 1, 1);
    auto* fuzzinessLabel = new QLabel(this);
    panel::FollowKey(fuzzinessLabel, "Ui.Fuzziness");
    grid->addWidget(fuzzinessLabel, 2, 0, Qt::AlignVCenter);
    // Fuzziness is a byte like the channels, so it uses the same box with the same 0 to 255
    // limits.
    grid->addWidget(ByteBox(
                        this, model, "Fuzziness", "FuzzinessBox", [this] { return viewModel_->Fuzziness(); },
                        [this](uint8_t v) { viewModel_->SetFuzziness(v); }, 120),
                    2, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    root->addLayout(grid);

    QLabel* note = dialog::PlainLabel(this);
    note->setWordWrap(true);
    panel::FollowKey(note, "Ui.FuzzinessIsTheTolerancePerRGBChannel0ExactColor2");
    root->addWidget(note);
    root->addWidget(dialog::BoundCheck(
        this, model, "IsPreviewEnabled", "PreviewCheck", "Ui.Preview",
        [this] { return viewModel_->IsPreviewEnabled(); }, [this](bool on) { viewModel_->SetIsPreviewEnabled(on); }));
    root->addWidget(
        dialog::BlockedBanner(this, model, "ValidationMessage", [this] { return viewModel_->ValidationMessage(); }));
    root->addStretch(1);
    // The last argument passes ResetValues along with the row's commands, so resetting is done by
    // the model and the fields follow through their bindings.
    root->addLayout(dialog::CancelAcceptRow(viewModel_->CancelCommand(), viewModel_->ApplyCommand(), "OkButton",
                                            "Ui.OK", [this] { viewModel_->ResetValues(); }));
}

}  // namespace zamo
