#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "app/mvvm/QtUiDispatcher.h"
#include "shell/viewer/BatchDialogViewModel.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace zamo {

// The viewer's batch dialog: "Batch Edit & Convert" turns the files into an
// output folder, "Batch Rename" renames them in place with a live preview.
// A run keeps the settings disabled and can be stopped between two files;
// the window does not close while it runs.
class ViewerBatchDialog final : public QDialog {
    Q_OBJECT
public:
    ViewerBatchDialog(std::vector<std::string> files, std::string workingDirectory, QWidget* owner = nullptr);
    ~ViewerBatchDialog() override;

    BatchDialogViewModel& Model() { return *model_; }
    BatchEditInputs EditInputs() const;
    RenameInputs RenameInputsNow() const;

signals:
    void batchCompleted();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* BuildEditTab();
    QWidget* BuildRenameTab();
    void UpdateRenamePreview();
    // Enabled only while no job runs.
    void FollowIdle(QWidget* widget);
    // Stops the running job; enabled while one runs and is not stopping yet.
    QPushButton* StopButton(QWidget* page, const char* objectName);
    void Run(const std::function<void()>& action, QLabel* status);

    QtUiDispatcher ui_;
    std::shared_ptr<BatchDialogViewModel> model_;
    QTabWidget* tabs_ = nullptr;
    QWidget* editSettings_ = nullptr;
    QWidget* renameSettings_ = nullptr;
    QCheckBox* enableResize_ = nullptr;
    QDoubleSpinBox* width_ = nullptr;
    QDoubleSpinBox* height_ = nullptr;
    QCheckBox* keepAspect_ = nullptr;
    QComboBox* resizeMode_ = nullptr;
    QCheckBox* preventUpscale_ = nullptr;
    QComboBox* cropMode_ = nullptr;
    QComboBox* rotateFlip_ = nullptr;
    QCheckBox* autoContrast_ = nullptr;
    QCheckBox* autoTone_ = nullptr;
    QCheckBox* autoColor_ = nullptr;
    QCheckBox* grayscale_ = nullptr;
    QCheckBox* sepia_ = nullptr;
    QCheckBox* denoise_ = nullptr;
    QCheckBox* sharpen_ = nullptr;
    QDoubleSpinBox* brightness_ = nullptr;
    QDoubleSpinBox* contrast_ = nullptr;
    QDoubleSpinBox* saturation_ = nullptr;
    QDoubleSpinBox* gamma_ = nullptr;
    QDoubleSpinBox* temperature_ = nullptr;
    QComboBox* format_ = nullptr;
    QLineEdit* password_ = nullptr;
    QDoubleSpinBox* jpegQuality_ = nullptr;
    QCheckBox* backupOriginals_ = nullptr;
    QCheckBox* overwrite_ = nullptr;
    QLineEdit* outputDir_ = nullptr;
    QProgressBar* editProgress_ = nullptr;
    QLabel* editStatus_ = nullptr;
    QLineEdit* prefix_ = nullptr;
    QLineEdit* suffix_ = nullptr;
    QLineEdit* find_ = nullptr;
    QLineEdit* replace_ = nullptr;
    QComboBox* caseMode_ = nullptr;
    QDoubleSpinBox* numberingStart_ = nullptr;
    QDoubleSpinBox* numberingDigits_ = nullptr;
    QCheckBox* numbering_ = nullptr;
    QCheckBox* dateStamp_ = nullptr;
    QListWidget* preview_ = nullptr;
    QCheckBox* renameBackup_ = nullptr;
    QProgressBar* renameProgress_ = nullptr;
    QLabel* renameStatus_ = nullptr;
};

}  // namespace zamo
