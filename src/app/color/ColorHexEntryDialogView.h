#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zamo {

class ColorsViewModel;
class IBindingSource;

// The body of the "Hex Color" dialog: a text field for the foreground colour
// as hexadecimal digits with a live preview. It keeps no application state:
// the opener gives it the first text and reads Confirmed and Result once it
// has asked to close.
class ColorHexEntryDialogView : public QWidget {
    Q_OBJECT
public:
    explicit ColorHexEntryDialogView(std::string_view initialHex = {}, QWidget* parent = nullptr);

    bool Confirmed() const { return confirmed_; }
    // The accepted text: as typed, except that three digits come back as
    // their six-digit expansion.
    const std::optional<std::string>& Result() const { return result_; }
    std::string HexValue() const;
    void SetHexValue(const std::string& text);

    // Blanks at both ends and every leading "#" removed.
    static std::string_view Normalise(std::string_view text);
    // 3 (RGB), 6 (RRGGBB) or 8 (AARRGGBB) hexadecimal digits after
    // normalising, as 0xAARRGGBB; none for anything else.
    static std::optional<uint32_t> TryParseHex(std::string_view text);

    QLineEdit* hexBox() const { return hexBox_; }
    QFrame* previewFill() const { return preview_; }
    QLabel* errorText() const { return error_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The colour the preview shows; none while the text does not parse.
    std::optional<uint32_t> previewColor() const { return previewColor_; }

signals:
    void CloseRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onOk();
    void onCancel();
    void updatePreview();

    QLineEdit* hexBox_ = nullptr;
    QFrame* preview_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool confirmed_ = false;
    std::optional<std::string> result_;
    std::optional<uint32_t> previewColor_;
};

// Opens the hex dialog over `owner` for the foreground colour; OK with valid
// text makes it the foreground colour (six digits keep the alpha, eight set
// it). Without an owner the status message says so instead.
void OpenColorHexEntry(ColorsViewModel& colors, IBindingSource& names, QWidget* owner);

}  // namespace zamo
