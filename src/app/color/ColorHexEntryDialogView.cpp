/*
 * Lets the user type a colour as hex digits, previews it, and writes it to the colours view model
 * on OK. Text passes through Normalise and TryParseHex both for the preview and on confirming, so
 * the two agree on what is valid. The view only records its outcome and emits CloseRequested;
 * OpenColorHexEntry closes the dialog in answer and applies the result once Closed arrives.
 */
#include "app/color/ColorHexEntryDialogView.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/color/ColorBindings.h"
#include "app/mvvm/EditorDialog.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "core/Unicode.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/settings/ColorText.h"

namespace zamo {

namespace {

// The cast matters: passing a negative char, such as a byte of UTF-8 text, to isxdigit is
// undefined.
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Three digits stand for six, each doubled in place.
std::string Expanded(std::string_view digits) {
    if (digits.size() != 3) return std::string(digits);
    // For example, "3af" becomes "33aaff".
    return {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
}

}  // namespace

// Returns a view into the caller's text, so that text must outlive the result. Every leading #
// goes, and text of nothing else comes back empty.
std::string_view ColorHexEntryDialogView::Normalise(std::string_view text) {
    text = Trim(text);
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    return text;
}

// Yields ARGB. With 3 or 6 digits the colour is opaque: "3366CC" gives 0xFF3366CC. With 8 the
// first two are the alpha: "803366CC" gives 0x803366CC.
std::optional<uint32_t> ColorHexEntryDialogView::TryParseHex(std::string_view text) {
    const std::string_view digits = Normalise(text);
    if (digits.size() != 3 && digits.size() != 6 && digits.size() != 8) return std::nullopt;
    for (char c : digits)
        if (!IsHex(c)) return std::nullopt;
    // The checks above leave at most eight hex digits, so stoul cannot throw and the value fits 32
    // bits.
    const auto value = static_cast<uint32_t>(std::stoul(Expanded(digits), nullptr, 16));
    return digits.size() == 8 ? value : 0xFF000000u | value;
}

ColorHexEntryDialogView::ColorHexEntryDialogView(std::string_view initialHex, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ColorHexEntryDialogView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);

    auto* row = new QGridLayout();
    auto* label = new QLabel(Binding::Localised("Ui.Hex"), this);
    row->addWidget(label, 0, 0, Qt::AlignVCenter);
    hexBox_ = new QLineEdit(this);
    hexBox_->setObjectName(QStringLiteral("ColorHexEntryBox"));
    row->addWidget(hexBox_, 0, 1);
    row->setColumnStretch(1, 1);
    column->addLayout(row);

    preview_ = new QFrame(this);
    preview_->setObjectName(QStringLiteral("PreviewFill"));
    preview_->setFixedHeight(26);
    column->addWidget(preview_);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("ErrorText"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #E5484D; font-size: 10px;"));
    error_->hide();
    column->addWidget(error_);

    auto* buttons = new QHBoxLayout();
    cancel_ = new QPushButton(Binding::Localised("Ui.Cancel"), this);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    cancel_->setFixedWidth(80);
    ok_ = new QPushButton(Binding::Localised("Ui.OK"), this);
    ok_->setObjectName(QStringLiteral("OkButton"));
    ok_->setFixedWidth(80);
    buttons->addWidget(dialog::FootButtons(this, ok_, cancel_));
    column->addLayout(buttons);

    hexBox_->setText(Binding::ToQt(Normalise(initialHex)));
    // Called by hand because the text was set before textChanged was connected.
    updatePreview();
    connect(hexBox_, &QLineEdit::textChanged, this, [this] { updatePreview(); });
    // Enter in the field presses OK, as a default button would.
    connect(hexBox_, &QLineEdit::returnPressed, this, [this] { onOk(); });
    connect(ok_, &QPushButton::clicked, this, [this] { onOk(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { onCancel(); });
}

std::string ColorHexEntryDialogView::HexValue() const { return hexBox_->text().toStdString(); }

void ColorHexEntryDialogView::SetHexValue(const std::string& text) { hexBox_->setText(Binding::ToQt(text)); }

void ColorHexEntryDialogView::onOk() {
    // Enter reaches both the field and a hosting dialog's default button.
    if (confirmed_) return;
    const std::string text = HexValue();
    // Invalid text shows the message and leaves the dialog open, with confirmed_ still false so
    // that OK can be tried again.
    if (!TryParseHex(text)) {
        error_->setText(Binding::Localised("Code.Dialog.EnterThreeSixOrEightHexDigits"));
        error_->show();
        return;
    }
    confirmed_ = true;
    // Stored without the # and with three digits expanded: "#3af" is kept as "33aaff".
    result_ = Expanded(Normalise(text));
    emit CloseRequested();
}

// Clears any earlier confirmation, so the closing handler finds nothing to apply.
void ColorHexEntryDialogView::onCancel() {
    confirmed_ = false;
    result_.reset();
    emit CloseRequested();
}

void ColorHexEntryDialogView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        onCancel();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ColorHexEntryDialogView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // With the old code selected, the first key typed replaces it.
    hexBox_->setFocus();
    hexBox_->selectAll();
}

void ColorHexEntryDialogView::updatePreview() {
    // Runs on each edit, so a half-typed code, say four digits, leaves previewColor_ empty.
    previewColor_ = TryParseHex(HexValue());
    if (!previewColor_) {
        preview_->setStyleSheet(
            QStringLiteral("background: none; border: 1px solid palette(mid); border-radius: 3px;"));
        return;
    }
    ApplySwatchStyle(preview_, *previewColor_, 3);
}

// Without an owner it reports a failure and opens nothing. colors and names are captured by
// reference and must outlive the dialog.
void OpenColorHexEntry(ColorsViewModel& colors, IBindingSource& names, QWidget* owner) {
    if (owner == nullptr) {
        names.ReportBindingFailure("The hex editor needs a dialog host in this environment.");
        return;
    }
    auto* view = new ColorHexEntryDialogView(colors.HexCode());
    auto* dialog =
        new EditorDialog(view, Binding::Localised("Code.Dialog.ColorHexEntry"), 340, 190, false, true, owner);
    QObject::connect(view, &ColorHexEntryDialogView::CloseRequested, dialog, &EditorDialog::Close);
    QObject::connect(dialog, &EditorDialog::Closed, dialog, [&colors, &names, view, dialog] {
        // A dialog closed any other way than by OK leaves the colours untouched.
        if (view->Confirmed() && view->Result()) {
            Binding::Guarded(names, [&] {
                colors.SetHexCode(*view->Result());
                // The same colour typed in other letters would otherwise stay
                // in the field as typed; the code is always six upper-case digits.
                colors.SetHexCode(FormatRgbHex(colors.BrushColor()).substr(1));
            });
        }
        // Deletion waits for the event loop, since the dialog is still emitting Closed here.
        view->deleteLater();
        dialog->deleteLater();
    });
    ShowInWindow(owner, dialog);
}

}  // namespace zamo
