#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace zamo {

// The image viewer: the pictures of one folder in a list beside a preview
// of the chosen one, and "Open in Editor" for it. Started at a file, it
// lists the file's folder with the file chosen; at a folder, that folder.
class ViewerView final : public QWidget {
    Q_OBJECT
public:
    // Pictures larger than this (by their header) are listed, not previewed.
    static constexpr qint64 MaxPreviewPixels = qint64{1} << 27;

    explicit ViewerView(const QString& initialPath = {}, QWidget* parent = nullptr);

    QString folder() const { return folder_; }
    // The chosen picture's path, empty when none is chosen.
    QString currentPath() const;
    QListWidget* fileList() const { return files_; }
    QLabel* preview() const { return preview_; }
    void showFolder(const QString& folder, const QString& select = {});

signals:
    void openImageInEditorRequested(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showCurrent();

    QString folder_;
    QLabel* folderText_ = nullptr;
    QListWidget* files_ = nullptr;
    QLabel* preview_ = nullptr;
    QLabel* info_ = nullptr;
    QPushButton* openInEditor_ = nullptr;
};

// The viewer in a window of its own, "Zamo Image Viewer"; it deletes itself
// when closed, after saying so.
class ViewerWindow final : public QWidget {
    Q_OBJECT
public:
    explicit ViewerWindow(const QString& initialPath = {}, QWidget* owner = nullptr);

    ViewerView* view() const { return view_; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ViewerView* view_ = nullptr;
};

}  // namespace zamo
