#pragma once

#include <string>
#include <vector>

#include <QString>

#include "app/mvvm/EditorDialogView.h"
#include "shell/documents/FileCommandHost.h"

class QCheckBox;
class QLabel;

namespace zamo {

// "Save changes to <name>?" with Save, Don't Save and Cancel. Escape, the
// close button and closing the window in any other way answer Cancel.
class ConfirmSaveView final : public EditorDialogView {
    Q_OBJECT
public:
    static constexpr int PreferredWidth = 480;
    static constexpr int PreferredHeight = 210;

    // A blank name shows "this document".
    explicit ConfirmSaveView(const std::string& documentName = {}, QWidget* parent = nullptr);

    SaveChoice Choice() const { return choice_; }
    const std::string& DocumentName() const { return documentName_; }
    // Answers as a button does.
    void Answer(SaveChoice choice);

protected:
    bool CancelOnEscape() override;

private:
    SaveChoice choice_ = SaveChoice::Cancel;
    std::string documentName_;
};

// A free question answered Yes or No; closing it otherwise answers No.
class ConfirmRemoveView final : public EditorDialogView {
    Q_OBJECT
public:
    static constexpr int PreferredWidth = 420;
    static constexpr int PreferredHeight = 150;

    explicit ConfirmRemoveView(const QString& message = {}, QWidget* parent = nullptr);

    bool Confirmed() const { return confirmed_; }
    QString Message() const;
    void SetMessage(const QString& message);
    void Answer(bool confirmed);

private:
    bool confirmed_ = false;
    QLabel* message_ = nullptr;
};

// What a flat format cannot keep, or that a file will be replaced by a
// flattened image; Continue, Save as ZAMO or Cancel.
class FlatSaveWarningView final : public EditorDialogView {
    Q_OBJECT
public:
    static constexpr int PreferredWidth = 460;
    static constexpr int PreferredHeight = 240;

    enum class Variant { Losses, Overwrite, Conversion };

    // Losses when there are reasons, Overwrite otherwise.
    FlatSaveWarningView(const std::string& label, const std::vector<std::string>& reasons, QWidget* parent = nullptr);

    // The conversion variant: what a layered format will drop, without the
    // native-format button or the per-file option.
    void MakeConversion(const std::string& label);
    // A copy never offers the native format or the per-file option.
    void HideDurvAndSuppress();

    Variant Kind() const { return variant_; }
    WarningChoice Choice() const { return choice_; }
    bool SuppressForSession() const;
    QString Heading() const;
    QString FormatLabel() const;
    void Answer(WarningChoice choice);

private:
    Variant variant_;
    WarningChoice choice_ = WarningChoice::Cancel;
    QLabel* title_ = nullptr;
    QLabel* formatLabel_ = nullptr;
    QWidget* durv_ = nullptr;
    QCheckBox* suppress_ = nullptr;
};

// "Save SVG anyway?": what an SVG file cannot carry, with Save Anyway and
// Cancel; closing it otherwise declines.
class SvgExportLossView final : public EditorDialogView {
    Q_OBJECT
public:
    explicit SvgExportLossView(const std::vector<std::string>& lines = {}, QWidget* parent = nullptr);
    bool Accepted() const { return accepted_; }
    const std::vector<std::string>& LossLines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    bool accepted_ = false;
};

// The auto-recovery prompt: a draft of unsaved work was found. Recover
// opens it, Discard removes it, closing the prompt keeps it for next time.
class RecoveryPromptView final : public EditorDialogView {
    Q_OBJECT
public:
    enum class Answer { Keep, Recover, Discard };

    RecoveryPromptView(const QString& documentName, const QString& details, QWidget* parent = nullptr);
    Answer Result() const { return answer_; }

private:
    Answer answer_ = Answer::Keep;
};

}  // namespace zamo
