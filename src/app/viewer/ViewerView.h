#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QItemSelection>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "app/mvvm/EditorDialogView.h"
#include "app/mvvm/QtUiDispatcher.h"
#include "shell/viewer/ViewerViewModel.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;

namespace zamo {

class ViewerPicture;

// The image viewer: a folder's thumbnails with the details of the chosen
// image, that image zoomed with its quick edits, or alone in full screen.
// Started at a file, it lists the file's folder and shows the file; at a
// folder, that folder; otherwise the user's pictures.
class ViewerView final : public EditorDialogView {
    Q_OBJECT
public:
    explicit ViewerView(const QString& initialPath = {}, QWidget* parent = nullptr);
    ~ViewerView() override;

    ViewerViewModel& Model() { return *model_; }
    QListWidget* ThumbnailList() const { return thumbnails_; }
    // Stops the thumbnail job and lets go of the pictures.
    void Cleanup();

signals:
    void openImageInEditorRequested(const QString& path);
    void fullscreenRequested(bool enter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildToolbar();
    QWidget* BuildBrowser();
    QWidget* BuildImageView();
    QWidget* BuildFullscreen();
    QWidget* BuildStatusBar();
    void BindModel();
    void ShowImage();
    void ShowFullscreenImage();
    void ApplyZoom();
    // Runs the viewer's command for the key; false for other keys and for
    // keys typed into a text box.
    bool HandleViewerKey(QKeyEvent* event);
    void ChooseFolder();
    void OpenBatch();
    // Runs a view-model call; a failure becomes the status line.
    void Run(const std::function<void()>& action);

    QtUiDispatcher ui_;
    std::unique_ptr<ViewerViewModel> model_;
    QFrame* toolbar_ = nullptr;
    QWidget* quickTools_ = nullptr;
    QPushButton* browserMode_ = nullptr;
    QPushButton* imageViewMode_ = nullptr;
    QLabel* counter_ = nullptr;
    QComboBox* theme_ = nullptr;
    QWidget* browser_ = nullptr;
    QLineEdit* folderPath_ = nullptr;
    QListWidget* thumbnails_ = nullptr;
    QLabel* inspector_ = nullptr;
    QWidget* imageView_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    ViewerPicture* viewport_ = nullptr;
    QWidget* fullscreen_ = nullptr;
    ViewerPicture* fullscreenImage_ = nullptr;
    QLabel* fullscreenTitle_ = nullptr;
    QFrame* statusBar_ = nullptr;
    QLabel* status_ = nullptr;
    bool restoringSelection_ = false;
    QItemSelection selectionBeforePick_;
    // Where a wheel zoom holds the picture still, in the scroll area's
    // viewport; the middle of the view when empty.
    std::optional<QPointF> zoomAnchor_;
    // The pixels the picture was last sized for.
    const RgbaImage* sizedPicture_ = nullptr;
};

// The viewer in a window of its own, "Zamo Image Viewer". It turns the
// view's full-screen requests into its own state, closes when the view asks,
// and asks about unsaved edits once before any other close. It deletes
// itself when closed, after saying so.
class ViewerWindow final : public QWidget {
    Q_OBJECT
public:
    explicit ViewerWindow(const QString& initialPath = {}, QWidget* owner = nullptr);

    ViewerView* view() const { return view_; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Asks about unsaved edits; closes the viewer, then `owner` when given,
    // unless the user stays.
    Task<> AskThenClose(QPointer<QWidget> owner = nullptr);

    ViewerView* view_ = nullptr;
    Qt::WindowStates stateBeforeFullscreen_ = Qt::WindowNoState;
    bool allowClose_ = false;
    bool promptOpen_ = false;
};

}  // namespace zamo
