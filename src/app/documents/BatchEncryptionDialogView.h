#pragma once

#include <string>

#include "app/mvvm/EditorDialogView.h"
#include "app/mvvm/QtUiDispatcher.h"
#include "shell/documents/BatchEncryptionList.h"
#include "shell/mvvm/Task.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace zamo {

class IFileCommandHost;

// Encrypts many images into ".durv-enc" files, or decrypts such files into
// PNG, in one run on a worker thread. The passwords are taken for the run
// only: the run's copy is wiped when it ends, and the boxes when the dialog
// closes.
class BatchEncryptionDialogView final : public EditorDialogView {
    Q_OBJECT
public:
    // `pickers` opens the file and folder pickers; without one the buttons
    // that need them say so.
    explicit BatchEncryptionDialogView(IFileCommandHost* pickers, QWidget* parent = nullptr);
    ~BatchEncryptionDialogView() override;

    const BatchEncryptionList& Files() const { return list_; }
    bool IsRunning() const { return running_; }
    bool Encrypting() const;

    Task<> AddFilesClick();
    Task<> AddFolderClick();
    void RemoveSelectedClick();
    void ClearAllClick();
    Task<> BrowseOutputClick();
    Task<> StartClick();
    void CloseClick();
    // Adds paths as the pickers would (tests and drops).
    void AddPaths(const std::vector<std::string>& paths);
    void AddFolder(const std::string& folder);

signals:
    // A run ended and its summary is shown.
    void runFinished();

private:
    Task<> ShowNotice(QString title, QString message);
    void SetControlsEnabled(bool enabled);
    void RefreshList();
    void FillOutputFolder(const std::string& folder);
    void WipePasswords();

    IFileCommandHost* pickers_;
    // The run's progress and its end come back through it, on this view.
    QtUiDispatcher ui_;
    BatchEncryptionList list_;
    bool running_ = false;
    QRadioButton* encrypt_ = nullptr;
    QRadioButton* decrypt_ = nullptr;
    QListWidget* filesBox_ = nullptr;
    QLineEdit* outputBox_ = nullptr;
    QLineEdit* passwordBox_ = nullptr;
    QWidget* confirmPanel_ = nullptr;
    QLineEdit* confirmBox_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace zamo
