#include "app/viewer/ViewerView.h"

#include <memory>

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ViewModelBinding.h"
#include "app/dialogs/DialogControls.h"
#include "app/panels/PanelControls.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

const QStringList PicturePatterns{"*.png", "*.jpg", "*.jpeg", "*.webp", "*.bmp", "*.gif", "*.tif", "*.tiff",
                                  "*.tga", "*.qoi", "*.ico",  "*.pnm",  "*.pbm", "*.pgm", "*.ppm"};

}  // namespace

ViewerView::ViewerView(const QString& initialPath, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ViewerView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    auto* top = new QHBoxLayout;
    folderText_ = dialog::PlainLabel(this);
    folderText_->setObjectName(QStringLiteral("ViewerFolder"));
    panel::SetTextColor(folderText_, "TextSecondaryBrush", "#A0A0A0");
    QPushButton* chooseFolder = dialog::KeyedButton(this, "ViewerChooseFolder", "Viewer.ChooseFolder", 110);
    top->addWidget(folderText_, 1);
    top->addWidget(chooseFolder);
    column->addLayout(top);
    auto* body = new QHBoxLayout;
    files_ = new QListWidget(this);
    files_->setObjectName(QStringLiteral("ViewerFileList"));
    files_->setFixedWidth(240);
    preview_ = dialog::PlainLabel(this);
    preview_->setObjectName(QStringLiteral("ViewerPreview"));
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setMinimumSize(200, 150);
    body->addWidget(files_);
    body->addWidget(preview_, 1);
    column->addLayout(body, 1);
    auto* bottom = new QHBoxLayout;
    info_ = dialog::PlainLabel(this);
    info_->setObjectName(QStringLiteral("ViewerInfo"));
    openInEditor_ = dialog::KeyedButton(this, "OpenInEditorButton", "Viewer.OpenInEditor", 130);
    bottom->addWidget(info_, 1);
    bottom->addWidget(openInEditor_);
    column->addLayout(bottom);

    connect(files_, &QListWidget::currentRowChanged, this, [this](int) { showCurrent(); });
    connect(files_, &QListWidget::itemActivated, this, [this] { openInEditor_->click(); });
    connect(openInEditor_, &QPushButton::clicked, this, [this] {
        if (const QString path = currentPath(); !path.isEmpty()) emit openImageInEditorRequested(path);
    });
    connect(chooseFolder, &QPushButton::clicked, this, [this] {
        auto* picker = new QFileDialog(window(), panel::Tr("Viewer.ChooseFolderTitle"), folder_);
        picker->setObjectName(QStringLiteral("ViewerFolderDialog"));
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->setFileMode(QFileDialog::Directory);
        picker->setOption(QFileDialog::ShowDirsOnly);
        connect(picker, &QFileDialog::fileSelected, this, [this](const QString& folder) { showFolder(folder); });
        picker->open();
    });

    const QFileInfo start(initialPath);
    if (!initialPath.isEmpty() && start.isDir()) {
        showFolder(start.absoluteFilePath());
    } else if (!initialPath.isEmpty() && start.isFile()) {
        showFolder(start.absolutePath(), start.fileName());
    } else {
        showCurrent();
    }
}

QString ViewerView::currentPath() const {
    const QListWidgetItem* item = files_->currentItem();
    return item ? QDir(folder_).filePath(item->text()) : QString();
}

void ViewerView::showFolder(const QString& folder, const QString& select) {
    folder_ = folder;
    folderText_->setText(folder);
    files_->clear();
    const QStringList names = QDir(folder).entryList(PicturePatterns, QDir::Files | QDir::Readable, QDir::Name);
    files_->addItems(names);
    const qsizetype chosen = select.isEmpty() ? 0 : names.indexOf(select);
    if (!names.isEmpty()) files_->setCurrentRow(static_cast<int>(std::max<qsizetype>(chosen, 0)));
    showCurrent();
}

void ViewerView::showCurrent() {
    const QString path = currentPath();
    openInEditor_->setEnabled(!path.isEmpty());
    if (path.isEmpty()) {
        preview_->setPixmap({});
        preview_->setText(panel::Tr("Viewer.NoImage"));
        info_->clear();
        return;
    }
    QImageReader reader(path);
    const QSize size = reader.size();
    QImage image;
    if (size.isValid() && qint64(size.width()) * size.height() <= MaxPreviewPixels) reader.read(&image);
    if (image.isNull()) {
        preview_->setPixmap({});
        preview_->setText(panel::Tr("Viewer.NoPreview"));
    } else {
        preview_->setText({});
        preview_->setPixmap(QPixmap::fromImage(
            image.scaled(preview_->size().boundedTo(image.size()), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    const QString name = QFileInfo(path).fileName();
    info_->setText(size.isValid()
                       ? QStringLiteral("%1 \u00B7 %2 \u00D7 %3 px").arg(name).arg(size.width()).arg(size.height())
                       : name);
}

void ViewerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showCurrent();
}

ViewerWindow::ViewerWindow(const QString& initialPath, QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("ViewerWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(panel::Tr("Viewer.Title"));
    resize(1100, 720);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new ViewerView(initialPath, this);
    layout->addWidget(view_);
}

void ViewerWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted()) emit closed();
}

}  // namespace zamo
