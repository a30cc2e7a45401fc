/*
 * Shows a folder's images as a thumbnail browser, a zoomable view and a full-screen page, and
 * leaves loading, editing and saving to a view model. User input becomes model calls, and the
 * model answers with property changes and events that the bindings turn into widget updates. The
 * pages are built first, then bound, and the initial path is opened last, so early events find
 * their widgets. Pixels are shared with the model, so closing clears them from the widgets too.
 * The surrounding window switches full screen and asks about unsaved edits before it or its owner
 * closes.
 */
#include "app/viewer/ViewerView.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/documents/FilePrompts.h"
#include "app/mvvm/CommonPrompts.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/viewer/ViewerBatchDialog.h"
#include "app/viewer/ViewerPicture.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "app/widgets/SvgIcon.h"
#include "shell/mvvm/TaskSource.h"
#include "shell/theme/ThemeManager.h"
#include "shell/theme/ThemePreset.h"
#include "shell/viewer/ViewerFolder.h"

namespace zamo {

namespace {

// A QImage over the shared pixels, keeping them alive while it lives.
QImage ToImage(const std::shared_ptr<const RgbaImage>& image) {
    // Missing or empty pixels become a null QImage, which the picture widget, FittedPixmap and
    // ThumbnailIcon all take to mean that there is nothing to draw.
    if (!image || image->Width <= 0 || image->Height <= 0) return {};
    // QImage does not own the buffer it is given. This heap copy of the shared pointer is handed
    // to its cleanup function, which runs when the last QImage sharing the buffer goes, so the
    // pixels survive even if the model drops its own reference first. Rows are packed without
    // padding: an image 100 pixels wide has 400 bytes per row.
    auto* keep = new std::shared_ptr<const RgbaImage>(image);
    return QImage(
        image->Rgba.data(), image->Width, image->Height, image->Width * 4, QImage::Format_RGBA8888,
        [](void* held) { delete static_cast<std::shared_ptr<const RgbaImage>*>(held); }, keep);
}

// The picture scaled to fill `room` with its aspect kept, as a uniform
// stretch shows it; small pictures grow too.
QPixmap FittedPixmap(const QImage& image, QSize room) {
    // The null pixmap is a result callers rely on: ThumbnailIcon tests for it, and the inspector
    // label shows nothing for it. Otherwise the tighter side decides the size: 4000 by 3000 in a
    // room of 268 by 192 becomes 256 by 192.
    if (image.isNull()) return {};
    return QPixmap::fromImage(image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// A thumbnail fitted into the icon room and centred on a clear pixmap of the
// whole room. The list gives every item the size of one of them, and an item
// measures its caption below its icon: icons of their own shapes would make a
// portrait item taller than a landscape one, and cut the caption of one or
// the other.
QIcon ThumbnailIcon(const QImage& image, QSize room) {
    const QPixmap fitted = FittedPixmap(image, room);
    if (fitted.isNull()) return {};
    // The frame has the size of the room whatever the picture's shape. In a room of 150 by 115, a
    // square picture becomes 115 by 115 and is drawn 17 pixels from the left edge and 0 from the
    // top.
    QPixmap framed(room);
    framed.fill(Qt::transparent);
    QPainter painter(&framed);
    painter.drawPixmap((room.width() - fitted.width()) / 2, (room.height() - fitted.height()) / 2, fitted);
    return QIcon(framed);
}

// A thumbnail's caption: the file name over its summary, the size in the
// current language's unit.
QString ThumbnailText(const ViewerItem& item) {
    return Binding::ToQt(item.FileName + "\n" + ViewerFolder::LocalizedSummary(item));
}

// The details' file size: the current item's worded in the current
// language; any other text (the placeholder without an item) as it is.
std::string ShownFileSize(const ViewerViewModel& model, const std::string& text) {
    // The text comes from the model's property, the byte count from the list. An index of -1, or
    // one past the end of the list, leaves the text untouched.
    const int32_t index = model.CurrentIndex();
    if (index < 0 || static_cast<size_t>(index) >= model.Items().size()) return text;
    const int64_t bytes = model.Items()[static_cast<size_t>(index)].FileSizeBytes;
    // The text counts as the current item's size when formatting that item's bytes gives the same
    // string. A text that differs is returned as it came, so a placeholder is not replaced by a
    // number.
    return text == ViewerFolder::FormatFileSize(bytes) ? ViewerFolder::LocalizedFileSize(bytes) : text;
}

// Text and tooltip follow their language keys, and a null name, key or tooltip key skips that
// step. The button refuses keyboard focus, so clicking it does not take the arrows, space and
// Enter away from the view's own key handling.
QPushButton* Button(QWidget* parent, const char* objectName, const char* key, const char* tooltipKey = nullptr) {
    auto* button = new QPushButton(parent);
    if (objectName) button->setObjectName(QString::fromLatin1(objectName));
    if (key) panel::FollowKey(button, key);
    if (tooltipKey) panel::FollowKey(button, tooltipKey, panel::KeyedText::ToolTip);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Passes a null key to Button, so no language key is followed that could replace the text set
// here. It suits symbols such as "100%" and buttons that carry just an icon.
QPushButton* FixedButton(QWidget* parent, const char* objectName, const QString& text,
                         const char* tooltipKey = nullptr) {
    QPushButton* button = Button(parent, objectName, nullptr, tooltipKey);
    button->setText(text);
    return button;
}

QFrame* Separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    return line;
}

// Returns the user's pictures folder if the system names one and it exists as a directory, and
// otherwise the process's current directory. The constructor passes it to the model next to the
// initial path.
std::string DefaultFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures.toStdString();
    return QDir::currentPath().toStdString();
}

// The save prompt of a window, as a task that ends with the answer.
Task<SaveChoice> AskToSave(QWidget* owner, std::string imageName) {
    // The dialog is shown without a nested event loop: the coroutine waits on a task source while
    // the rest of the application goes on running. The name is taken by value, so it belongs to
    // the coroutine's frame and not to the caller.
    auto* window = new QDialog(owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("ViewerSavePrompt"));
    window->setWindowTitle(Binding::Localised("Ui.UnsavedChanges"));
    window->setFixedSize(ConfirmSaveView::PreferredWidth, ConfirmSaveView::PreferredHeight);
    window->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new ConfirmSaveView(imageName, window);
    layout->addWidget(view);
    // The answer travels in two steps: the view asks to close, the window closes, and its finished
    // signal reads the choice. Closing by Escape or the title bar also ends in finished, so the
    // waiting caller gets an answer that way too.
    QObject::connect(view, &EditorDialogView::CloseRequested, window, &QDialog::close);
    TaskSource<SaveChoice> answered;
    // The view can still be read here, because delete-on-close defers the window's deletion to the
    // event loop and the view is the window's child.
    QObject::connect(window, &QDialog::finished, window,
                     [answered, view](int) mutable { answered.SetResult(view->Choice()); });
    window->show();
    co_return co_await answered.GetTask();
}

}  // namespace

// The steps depend on each other. The model comes first, because BuildBrowser already binds its
// detail labels to it; BindModel needs the widgets of all the pages; and Open comes last, so that
// what it reports reaches the bound widgets.
ViewerView::ViewerView(const QString& initialPath, QWidget* parent) : EditorDialogView(parent), ui_(this) {
    setObjectName(QStringLiteral("ViewerView"));
    setFocusPolicy(Qt::StrongFocus);
    ViewerHooks hooks;
    // The hooks hold a guarded pointer instead of a bare this. If one is called after the view has
    // been destroyed, the save question answers Cancel and the notice ends without showing
    // anything.
    QPointer<ViewerView> self(this);
    hooks.ConfirmSave = [self](std::string name) -> Task<SaveChoice> {
        if (!self) co_return SaveChoice::Cancel;
        co_return co_await AskToSave(self->window(), std::move(name));
    };
    hooks.ShowNotice = [self](std::string title, std::string message) -> Task<> {
        if (!self) co_return;
        co_await ShowMessageAsync(self->window(), panel::TrText(title), panel::TrText(message));
    };
    model_ = std::make_unique<ViewerViewModel>(ui_, std::move(hooks));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(BuildToolbar());
    // The three pages share one grid cell, and the DisplayMode binding shows the one that matches
    // the mode. Switching modes therefore hides and shows widgets and rebuilds nothing, so the
    // list keeps its selection and its scroll position.
    auto* modes = new QGridLayout;
    modes->setContentsMargins(0, 0, 0, 0);
    modes->addWidget(BuildBrowser(), 0, 0);
    modes->addWidget(BuildImageView(), 0, 0);
    modes->addWidget(BuildFullscreen(), 0, 0);
    root->addLayout(modes, 1);
    root->addWidget(BuildStatusBar());
    BindModel();
    Run([&] { model_->Open(initialPath.toStdString(), DefaultFolder()); });
}

// Members are destroyed before the QWidget base deletes its children. Without the explicit
// deletion at the end, the child widgets would outlive the model that their bindings and click
// handlers use.
ViewerView::~ViewerView() {
    // The watched widgets are destroyed with their parents below; the filter would otherwise see the scroll
    // area's viewport while the scroll area is half destroyed.
    for (QObject* watched : {static_cast<QObject*>(thumbnails_), static_cast<QObject*>(fullscreenImage_),
                             scroll_ ? static_cast<QObject*>(scroll_->viewport()) : nullptr})
        if (watched) watched->removeEventFilter(this);
    // The widgets stop following the model before it goes.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

// Puts the message that Guard reports for a failed action into the status bar. Callers pass
// lambdas that capture locals by reference, and the wheel handler reads a result straight
// afterwards, so the action has to run before this returns.
void ViewerView::Run(const std::function<void()>& action) {
    QtUiDispatcher::Guard(action, [this](std::string_view message) { model_->SetStatusText(std::string(message)); });
}

// Two rows share one grid: navigation on the left and commands on the right in the first, the
// quick edits in the second. The quick edits sit in a widget of their own, so that they can be
// hidden without touching the first row.
QWidget* ViewerView::BuildToolbar() {
    toolbar_ = new QFrame(this);
    toolbar_->setObjectName(QStringLiteral("TopToolbarBorder"));
    auto* grid = new QGridLayout(toolbar_);
    grid->setContentsMargins(8, 6, 8, 6);
    auto* left = new QHBoxLayout;
    left->setSpacing(6);
    browserMode_ = Button(toolbar_, "BrowserModeBtn", "Ui.Browser");
    imageViewMode_ = Button(toolbar_, "ImageViewModeBtn", "Ui.ImageView");
    QPushButton* fullscreen = Button(toolbar_, "FullscreenBtn", "Ui.FullscreenF11");
    QPushButton* prev = Button(toolbar_, "PrevBtn", nullptr, "Ui.PreviousImageLeftArrow");
    prev->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    counter_ = dialog::PlainLabel(toolbar_, QStringLiteral("0 / 0"));
    counter_->setObjectName(QStringLiteral("IndexCounterText"));
    panel::SetTextColor(counter_, "TextSecondaryBrush", "#A0A0A0");
    QPushButton* next = Button(toolbar_, "NextBtn", nullptr, "Ui.NextImageRightArrow");
    next->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    for (QWidget* w : {static_cast<QWidget*>(browserMode_), static_cast<QWidget*>(imageViewMode_),
                       static_cast<QWidget*>(fullscreen), static_cast<QWidget*>(Separator(toolbar_)),
                       static_cast<QWidget*>(prev), static_cast<QWidget*>(counter_), static_cast<QWidget*>(next)})
        left->addWidget(w);
    grid->addLayout(left, 0, 0);
    // The empty middle column takes the spare width, which keeps the two groups at opposite edges.
    grid->setColumnStretch(1, 1);

    auto* right = new QHBoxLayout;
    right->setSpacing(6);
    theme_ = new QComboBox(toolbar_);
    theme_->setObjectName(QStringLiteral("ThemeCombo"));
    theme_->setFixedWidth(112);
    theme_->setFocusPolicy(Qt::NoFocus);
    panel::FollowKey(theme_, "Ui.ViewerAndApplicationTheme", panel::KeyedText::ToolTip);
    // The rows are added in the order of ThemePresets::All(), and the change handler below uses
    // the row number as an index into that list. Sorting or filtering the rows here would make it
    // apply the wrong theme.
    for (const ThemePreset* preset : ThemePresets::All()) theme_->addItem(Binding::ToQt(preset->Label));
    const auto& all = ThemePresets::All();
    const auto current =
        std::find_if(all.begin(), all.end(), [](const ThemePreset* p) { return *p == ThemeManager::Current(); });
    // If the current theme equals none of the presets, -1 leaves the box without a choice. This
    // runs before the change handler is connected, so filling the box does not apply a theme.
    theme_->setCurrentIndex(current == all.end() ? -1 : static_cast<int>(current - all.begin()));
    QPushButton* openInEditor = Button(toolbar_, "OpenInEditorButton", "Ui.OpenInEditor",
                                       "Ui.OpenThisImageInTheMainZAMOCanvasForDetailedEditi");
    openInEditor->setProperty("class", QStringLiteral("accent"));
    QPushButton* batch = Button(toolbar_, "BatchButton", "Viewer.BatchSelectedAll",
                                "Ui.BatchRenameAndTransformSelectedImagesOrAllImages");
    QPushButton* exit = Button(toolbar_, "ExitViewerButton", "Ui.ExitV", "Ui.ReturnToZAMOEditorVOrEsc");
    right->addWidget(theme_);
    right->addWidget(openInEditor);
    right->addWidget(batch);
    right->addWidget(exit);
    grid->addLayout(right, 0, 2);

    quickTools_ = new QWidget(toolbar_);
    quickTools_->setObjectName(QStringLiteral("QuickToolsPanel"));
    auto* tools = new QHBoxLayout(quickTools_);
    tools->setContentsMargins(0, 6, 0, 0);
    tools->setSpacing(4);
    tools->addStretch(1);
    // One entry describes one quick edit button. A null key selects the fixed text, as for the two
    // rotations, whose symbols need no translation; the other entries leave the text null and
    // follow their key.
    const struct {
        const char* name;
        const char* key;  // null: the fixed text
        const char* text;
        const char* tooltip;
        QuickEdit edit;
    } edits[] = {
        {"RotateCcwButton", nullptr, "⟲ 90°", "Ui.Rotate90CCW", QuickEdit::RotateCcw},
        {"RotateCwButton", nullptr, "⟳ 90°", "Ui.Rotate90CW", QuickEdit::RotateCw},
        {"FlipHButton", "Ui.FlipH", nullptr, "Ui.FlipHorizontal", QuickEdit::FlipHorizontal},
        {"FlipVButton", "Ui.FlipV", nullptr, "Ui.FlipVertical", QuickEdit::FlipVertical},
        {"AutoContrastButton", "Ui.Contrast_2", nullptr, "Ui.AutoContrast", QuickEdit::AutoContrast},
        {"AutoToneButton", "Ui.Tone", nullptr, "Ui.AutoTone", QuickEdit::AutoTone},
        {"AutoColorButton", "Ui.AutoColor", nullptr, "Ui.AutomaticWhiteBalanceAndColorCorrection",
         QuickEdit::AutoColor},
        {"GrayscaleButton", "Ui.Gray", nullptr, "Ui.Grayscale", QuickEdit::Grayscale},
    };
    for (const auto& e : edits) {
        QPushButton* button = e.key ? Button(quickTools_, e.name, e.key, e.tooltip)
                                    : FixedButton(quickTools_, e.name, QString::fromUtf8(e.text), e.tooltip);
        // The edit is copied into the handler, because the table is a local array that is gone by
        // the time a button is clicked.
        connect(button, &QPushButton::clicked, this,
                [this, edit = e.edit] { Run([&] { model_->ApplyQuickEdit(edit); }); });
        tools->addWidget(button);
        // Sets the rotations and flips apart from the tone and colour edits. It depends on
        // FlipVertical staying the last of the first group.
        if (e.edit == QuickEdit::FlipVertical) tools->addWidget(Separator(quickTools_));
    }
    tools->addWidget(Separator(quickTools_));
    QPushButton* save = Button(quickTools_, "SaveQuickEditsButton", "Ui.Save_2", "Ui.SaveChangesToDisk");
    tools->addWidget(save);
    tools->addStretch(1);
    // Spans all three columns, so the stretches at both ends of the row centre the tools under the
    // whole toolbar.
    grid->addWidget(quickTools_, 1, 0, 1, 3);

    connect(browserMode_, &QPushButton::clicked, this,
            [this] { Run([&] { model_->SetMode(ViewerDisplayMode::Browser); }); });
    connect(imageViewMode_, &QPushButton::clicked, this,
            [this] { Run([&] { model_->SetMode(ViewerDisplayMode::ImageView); }); });
    connect(fullscreen, &QPushButton::clicked, this,
            [this] { Run([&] { model_->SetMode(ViewerDisplayMode::Fullscreen); }); });
    connect(prev, &QPushButton::clicked, this, [this] { Run([&] { model_->NavigateRelativeAsync(-1); }); });
    connect(next, &QPushButton::clicked, this, [this] { Run([&] { model_->NavigateRelativeAsync(+1); }); });
    // The signal can carry -1 when the box loses its choice, so the index is checked at both ends
    // before it is used on the preset list.
    connect(theme_, &QComboBox::currentIndexChanged, this, [](int index) {
        if (index >= 0 && index < static_cast<int>(ThemePresets::All().size()))
            ThemeManager::Apply(*ThemePresets::All()[static_cast<size_t>(index)]);
    });
    connect(openInEditor, &QPushButton::clicked, this, [this] { Run([&] { model_->OpenInEditorAsync(); }); });
    connect(batch, &QPushButton::clicked, this, [this] { Run([&] { OpenBatch(); }); });
    connect(exit, &QPushButton::clicked, this, [this] { Run([&] { model_->RequestCloseAsync(); }); });
    connect(save, &QPushButton::clicked, this, [this] { Run([&] { model_->SaveCurrentAsync(true); }); });
    return toolbar_;
}

// The list holds two separate things: the current row, which is the picture that the model shows,
// and the selection, which OpenBatch reads. The handlers here and in BindModel take care to move
// one without disturbing the other.
QWidget* ViewerView::BuildBrowser() {
    browser_ = new QWidget(this);
    browser_->setObjectName(QStringLiteral("BrowserViewGrid"));
    auto* columns = new QHBoxLayout(browser_);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    auto* left = new QVBoxLayout;
    auto* pathBar = new QHBoxLayout;
    pathBar->setContentsMargins(8, 4, 8, 4);
    pathBar->setSpacing(6);
    QPushButton* open = Button(browser_, "OpenFolderButton", "Ui.OpenFolder");
    folderPath_ = new QLineEdit(browser_);
    folderPath_->setObjectName(QStringLiteral("FolderPathBox"));
    QPushButton* refresh = Button(browser_, "RefreshButton", "Ui.Refresh");
    refresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    QPushButton* selectAll = Button(browser_, "SelectAllButton", "Ui.SelectAll");
    QPushButton* deselect = Button(browser_, "DeselectButton", "Ui.Deselect");
    pathBar->addWidget(open);
    pathBar->addWidget(folderPath_, 1);
    pathBar->addWidget(refresh);
    pathBar->addWidget(selectAll);
    pathBar->addWidget(deselect);
    left->addLayout(pathBar);
    thumbnails_ = new QListWidget(browser_);
    thumbnails_->setObjectName(QStringLiteral("ThumbnailListBox"));
    thumbnails_->setViewMode(QListView::IconMode);
    thumbnails_->setResizeMode(QListView::Adjust);
    thumbnails_->setMovement(QListView::Static);
    thumbnails_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    thumbnails_->setIconSize(QSize(150, 115));
    // A cell is larger than the icon in both directions: 178 less 115 leaves 63 pixels of height
    // for the caption and the spacing, and 168 less 150 leaves 18 pixels of width.
    thumbnails_->setGridSize(QSize(168, 178));
    thumbnails_->setUniformItemSizes(true);
    thumbnails_->setWordWrap(true);
    // Laid out in batches: thousands of arriving items never hold the interface.
    thumbnails_->setLayoutMode(QListView::Batched);
    thumbnails_->setBatchSize(64);
    thumbnails_->installEventFilter(this);
    left->addWidget(thumbnails_, 1);
    columns->addLayout(left, 1);

    auto* details = new QFrame(browser_);
    details->setObjectName(QStringLiteral("ViewerDetailsPane"));
    details->setFixedWidth(300);
    auto* column = new QVBoxLayout(details);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    inspector_ = dialog::PlainLabel(details);
    inspector_->setObjectName(QStringLiteral("InspectorImage"));
    // The fixed height keeps the labels below from moving when the picture changes shape or is
    // missing.
    inspector_->setFixedHeight(200);
    inspector_->setAlignment(Qt::AlignCenter);
    column->addWidget(inspector_);
    QLabel* heading = dialog::PlainLabel(details);
    panel::FollowKey(heading, "Ui.ImageDetails");
    panel::SetPixelSize(heading, 13, true);
    column->addWidget(heading);
    // One entry makes a caption and a value label. The property must name a string property that
    // the model knows, since the lookup's result is dereferenced below without a test.
    const struct {
        const char* caption;
        const char* name;
        const char* property;
    } rows[] = {{"Ui.FileName", "DetailFileName", "DetailFileName"},
                {"Ui.Dimensions", "DetailDimensions", "DetailDimensions"},
                {"Ui.FileSize", "DetailFileSize", "DetailFileSize"},
                {"Ui.Format", "DetailFormat", "DetailFormat"},
                {"Ui.DateModified", "DetailDate", "DetailDate"}};
    for (const auto& row : rows) {
        QLabel* caption = dialog::PlainLabel(details);
        panel::FollowKey(caption, row.caption);
        panel::SetTextColor(caption, "TextSecondaryBrush", "#A0A0A0");
        panel::SetPixelSize(caption, 10);
        QLabel* value = dialog::PlainLabel(details);
        value->setObjectName(QString::fromLatin1(row.name));
        value->setWordWrap(true);
        const std::string property = row.property;
        // Looks the property up anew at each call, so one function serves a changed value and a
        // changed language alike. The file size goes through ShownFileSize, since its unit depends
        // on the language; the other texts go through TrText. Property is captured by value,
        // because the function outlives this loop.
        auto show = [this, value, property] {
            const std::string& text = *model_->FindProperty<std::string>(property);
            value->setText(property == "DetailFileSize" ? Binding::ToQt(ShownFileSize(*model_, text))
                                                        : panel::TrText(text));
        };
        Binding::Follow(value, *model_, property, show);
        Binding::FollowLanguage(value, show);
        column->addWidget(caption);
        column->addWidget(value);
    }
    QPushButton* viewFull = Button(details, "ViewFullImageButton", "Ui.ViewFullImageEnter");
    column->addWidget(viewFull);
    column->addStretch(1);
    columns->addWidget(details);

    connect(open, &QPushButton::clicked, this, [this] { Run([&] { ChooseFolder(); }); });
    // Return loads whatever the box holds at that moment. A typed path goes to LoadTypedFolder,
    // whereas the folder picker's answer goes to LoadFolder.
    connect(folderPath_, &QLineEdit::returnPressed, this,
            [this] { Run([&] { model_->LoadTypedFolder(folderPath_->text().toStdString()); }); });
    connect(refresh, &QPushButton::clicked, this, [this] { Run([&] { model_->Refresh(); }); });
    // Select all and deselect act on the list alone. The model is not told of them; the batch
    // dialog reads the selection when it is opened.
    connect(selectAll, &QPushButton::clicked, thumbnails_, &QListWidget::selectAll);
    connect(deselect, &QPushButton::clicked, thumbnails_, &QListWidget::clearSelection);
    connect(viewFull, &QPushButton::clicked, this,
            [this] { Run([&] { model_->SetMode(ViewerDisplayMode::ImageView); }); });
    // Moves that the model itself asked for are skipped through restoringSelection_, or they would
    // come back to it as a new pick. A negative row means that there is no current item, as after
    // the list is cleared.
    connect(thumbnails_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (restoringSelection_ || row < 0) return;
        // A click moves the current item before it selects: what was selected
        // until now comes back if the pick is refused.
        selectionBeforePick_ = thumbnails_->selectionModel()->selection();
        Run([&] { model_->SelectThumbnailAsync(row); });
    });
    connect(thumbnails_, &QListWidget::itemDoubleClicked, this,
            [this] { Run([&] { model_->SetMode(ViewerDisplayMode::ImageView); }); });
    return browser_;
}

// The picture sits in a scroll area that does not resize it, so ApplyZoom alone decides its size.
// The floating control bar below repeats navigation, zoom and full screen, and calls the same
// model methods as the toolbar and the keys.
QWidget* ViewerView::BuildImageView() {
    imageView_ = new QWidget(this);
    imageView_->setObjectName(QStringLiteral("ImageViewGrid"));
    auto* column = new QVBoxLayout(imageView_);
    column->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(imageView_);
    scroll_->setObjectName(QStringLiteral("ImageScrollViewer"));
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setFocusPolicy(Qt::NoFocus);
    // Created without a parent on purpose, since setWidget makes the scroll area its owner.
    viewport_ = new ViewerPicture;
    viewport_->setObjectName(QStringLiteral("MainViewportImage"));
    scroll_->setWidget(viewport_);
    // Wheel, resize and double-click events arrive at the scroll area's viewport and not at the
    // scroll area, so the filter has to sit there.
    scroll_->viewport()->installEventFilter(this);
    column->addWidget(scroll_, 1);

    auto* bar = new QFrame(imageView_);
    bar->setObjectName(QStringLiteral("ViewerControlBar"));
    bar->setStyleSheet(
        QStringLiteral("#ViewerControlBar{background:#D018181B;border:1px solid #33FFFFFF;"
                       "border-radius:20px} #ViewerControlBar QPushButton{background:transparent;"
                       "color:#FFFFFF;padding:2px 6px;border:none}"));
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(14, 6, 14, 6);
    buttons->setSpacing(10);
    QPushButton* prev = FixedButton(bar, "BarPrevButton", {});
    prev->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    QPushButton* zoomOut = FixedButton(bar, "ZoomOutButton", {}, "Ui.ZoomOut");
    zoomOut->setIcon(ThemedIcon(QStringLiteral(":/Assets/Icons/zoomout.svg")));
    QPushButton* zoom100 = FixedButton(bar, "Zoom100Button", QStringLiteral("100%"));
    QPushButton* fit = Button(bar, "ZoomFitButton", "Ui.Fit");
    QPushButton* zoomIn = FixedButton(bar, "ZoomInButton", {}, "Ui.ZoomIn");
    zoomIn->setIcon(ThemedIcon(QStringLiteral(":/Assets/Icons/zoomin.svg")));
    QPushButton* next = FixedButton(bar, "BarNextButton", {});
    next->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    QPushButton* full = Button(bar, "BarFullscreenButton", "Ui.Fullscreen_2");
    for (QPushButton* b : {prev, zoomOut, zoom100, fit, zoomIn, next, full}) buttons->addWidget(b);
    auto* centred = new QHBoxLayout;
    centred->setContentsMargins(0, 8, 0, 16);
    centred->addStretch(1);
    centred->addWidget(bar);
    centred->addStretch(1);
    column->addLayout(centred);

    connect(prev, &QPushButton::clicked, this, [this] { Run([&] { model_->NavigateRelativeAsync(-1); }); });
    connect(next, &QPushButton::clicked, this, [this] { Run([&] { model_->NavigateRelativeAsync(+1); }); });
    connect(zoomOut, &QPushButton::clicked, this, [this] { Run([&] { model_->ZoomOut(); }); });
    connect(zoomIn, &QPushButton::clicked, this, [this] { Run([&] { model_->ZoomIn(); }); });
    connect(zoom100, &QPushButton::clicked, this, [this] { Run([&] { model_->Zoom100(); }); });
    connect(fit, &QPushButton::clicked, this, [this] { Run([&] { model_->ZoomFit(); }); });
    connect(full, &QPushButton::clicked, this,
            [this] { Run([&] { model_->SetMode(ViewerDisplayMode::Fullscreen); }); });
    return imageView_;
}

// The page is black behind a translucent title bar, with the picture filling the rest. The style
// rules name the page and the bar by object name, so renaming either object would lose its
// colours.
QWidget* ViewerView::BuildFullscreen() {
    fullscreen_ = new QWidget(this);
    fullscreen_->setObjectName(QStringLiteral("FullscreenGrid"));
    fullscreen_->setAttribute(Qt::WA_StyledBackground);
    fullscreen_->setStyleSheet(QStringLiteral("#FullscreenGrid{background:#000000}"));
    auto* column = new QVBoxLayout(fullscreen_);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new QFrame(fullscreen_);
    title->setObjectName(QStringLiteral("FullscreenTitleBar"));
    title->setFixedHeight(42);
    title->setStyleSheet(
        QStringLiteral("#FullscreenTitleBar{background:#90000000} QLabel,QPushButton{color:#FFFFFF;"
                       "background:transparent;border:none}"));
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(16, 8, 16, 8);
    fullscreenTitle_ = dialog::PlainLabel(title);
    fullscreenTitle_->setObjectName(QStringLiteral("FullscreenTitle"));
    QPushButton* exit = Button(title, "ExitFullscreenButton", "Ui.ExitFullscreenEsc");
    row->addWidget(fullscreenTitle_, 1);
    row->addWidget(exit);
    column->addWidget(title);
    fullscreenImage_ = new ViewerPicture(fullscreen_);
    fullscreenImage_->setObjectName(QStringLiteral("FullscreenImage"));
    // Fitted mode makes the widget work out its rectangle from its own size at each paint, so this
    // page needs neither ApplyZoom nor a handler for resizing.
    fullscreenImage_->SetFitted(true);
    fullscreenImage_->setMinimumSize(1, 1);
    // Lets eventFilter see a double-click on the picture, which leaves full screen.
    fullscreenImage_->installEventFilter(this);
    column->addWidget(fullscreenImage_, 1);
    connect(exit, &QPushButton::clicked, this, [this] { Run([&] { model_->ExitFullscreen(); }); });
    return fullscreen_;
}

QWidget* ViewerView::BuildStatusBar() {
    statusBar_ = new QFrame(this);
    statusBar_->setObjectName(QStringLiteral("StatusBarBorder"));
    auto* row = new QHBoxLayout(statusBar_);
    row->setContentsMargins(10, 4, 10, 4);
    status_ = dialog::PlainLabel(statusBar_);
    status_->setObjectName(QStringLiteral("StatusBarText"));
    panel::SetTextColor(status_, "TextSecondaryBrush", "#A0A0A0");
    QLabel* hint = dialog::PlainLabel(statusBar_);
    hint->setObjectName(QStringLiteral("ViewerHotkeysHint"));
    panel::FollowKey(hint, "Viewer.Hotkeys");
    panel::SetTextColor(hint, "TextSecondaryBrush", "#A0A0A0");
    panel::SetPixelSize(hint, 10);
    row->addWidget(status_, 1);
    row->addWidget(hint);
    return statusBar_;
}

// Connects the model's properties and events to the widgets. A subscription is tied to a widget,
// so that it ends with it. The browser's handlers count on list rows and model items having the
// same indexes.
void ViewerView::BindModel() {
    ViewerViewModel& model = *model_;
    // An empty status is shown as "Ui.Ready". The same function is registered for language
    // changes, so a message already on show is worded again without the model having to send it.
    auto showStatus = [this] {
        const std::string& text = model_->StatusText();
        status_->setText(text.empty() ? panel::Tr("Ui.Ready") : panel::TrText(text));
    };
    Binding::Follow(status_, model, "StatusText", showStatus);
    Binding::FollowLanguage(status_, showStatus);
    Binding::Follow(counter_, model, "CounterText",
                    [this] { counter_->setText(Binding::ToQt(model_->CounterText())); });
    Binding::Follow(folderPath_, model, "CurrentDirectory",
                    [this] { folderPath_->setText(Binding::ToQt(model_->CurrentDirectory())); });
    Binding::Follow(fullscreenTitle_, model, "FullscreenTitle", [this] {
        const std::string& title = model_->FullscreenTitle();
        fullscreenTitle_->setText(title.empty() ? panel::Tr("Ui.Filename_2") : Binding::ToQt(title));
    });
    // One page is visible at a time. The quick edits belong to the image view, and full screen
    // also hides the toolbar and the status bar, which leaves the whole area to the picture.
    Binding::Follow(this, model, "DisplayMode", [this] {
        const ViewerDisplayMode mode = model_->DisplayMode();
        browser_->setVisible(mode == ViewerDisplayMode::Browser);
        imageView_->setVisible(mode == ViewerDisplayMode::ImageView);
        quickTools_->setVisible(mode == ViewerDisplayMode::ImageView);
        fullscreen_->setVisible(mode == ViewerDisplayMode::Fullscreen);
        toolbar_->setVisible(mode != ViewerDisplayMode::Fullscreen);
        statusBar_->setVisible(mode != ViewerDisplayMode::Fullscreen);
        for (auto [button, active] : {std::pair{browserMode_, mode == ViewerDisplayMode::Browser},
                                      std::pair{imageViewMode_, mode == ViewerDisplayMode::ImageView}}) {
            QFont font = button->font();
            font.setWeight(active ? QFont::Bold : QFont::Normal);
            button->setFont(font);
        }
    });
    // Both properties lead to the same function, because the picture's size depends on both: Zoom
    // is used just while IsZoomFit is false.
    Binding::Follow(viewport_, model, "Zoom", [this] { ApplyZoom(); });
    Binding::Follow(viewport_, model, "IsZoomFit", [this] { ApplyZoom(); });

    // Runs the given unsubscriber when the context widget is destroyed, so that the model stops
    // calling a handler whose widget has gone. The plain event subscriptions below need this step.
    auto unsubscribe = [this](QObject* context, std::function<void()> off) {
        connect(context, &QObject::destroyed, [off = std::move(off)] { off(); });
    };
    unsubscribe(thumbnails_,
                model.ItemsReset.Unsubscriber(model.ItemsReset.Subscribe([this] { thumbnails_->clear(); })));
    // Shared by the added and the changed handler, so a row looks the same whichever event filled
    // it. An item without a thumbnail gets an empty icon, and a later change event can supply the
    // picture.
    const auto describe = [this](QListWidgetItem* row, const ViewerItem& item) {
        row->setText(ThumbnailText(item));
        row->setToolTip(Binding::ToQt(item.FilePath));
        row->setIcon(item.Thumbnail ? ThumbnailIcon(ToImage(item.Thumbnail), thumbnails_->iconSize()) : QIcon());
    };
    // The row is appended at the end whatever the index says, so items have to be announced in
    // list order. Otherwise the later lookups by index would reach the wrong row.
    unsubscribe(thumbnails_, model.ItemAdded.Unsubscriber(model.ItemAdded.Subscribe([this, describe](size_t index) {
        auto* row = new QListWidgetItem;
        describe(row, model_->Items()[index]);
        row->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        thumbnails_->addItem(row);
    })));
    unsubscribe(thumbnails_, model.ItemChanged.Unsubscriber(model.ItemChanged.Subscribe([this, describe](size_t index) {
        // The list returns null for a row it does not have, and such a change is ignored.
        if (QListWidgetItem* row = thumbnails_->item(static_cast<int>(index))) describe(row, model_->Items()[index]);
    })));
    // Rewrites just the captions and leaves the icons, which need no translation and are costly to
    // scale. The loop ends at the shorter of the list and the items, in case the two differ in
    // length for a moment.
    Binding::FollowLanguage(thumbnails_, [this] {
        const std::vector<ViewerItem>& items = model_->Items();
        for (int row = 0; row < thumbnails_->count() && static_cast<size_t>(row) < items.size(); ++row)
            thumbnails_->item(row)->setText(ThumbnailText(items[static_cast<size_t>(row)]));
    });
    unsubscribe(thumbnails_,
                model.ListSelectionRequested.Unsubscriber(model.ListSelectionRequested.Subscribe([this](int32_t row) {
                    // The current item moves; what the user selected stays selected.
                    restoringSelection_ = true;
                    // A negative row becomes an invalid index, which leaves the list without a
                    // current item and without a scroll target. The flag around these calls keeps
                    // the row handler in BuildBrowser from sending the move back to the model.
                    const QModelIndex index = row < 0 ? QModelIndex() : thumbnails_->model()->index(row, 0);
                    thumbnails_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
                    if (index.isValid()) thumbnails_->scrollTo(index);
                    restoringSelection_ = false;
                })));
    // By the time the model refuses, the click has already changed the selection. ClearAndSelect
    // replaces it with the one saved by the row handler in BuildBrowser.
    unsubscribe(thumbnails_, model.ListChoiceRefused.Unsubscriber(model.ListChoiceRefused.Subscribe([this] {
        thumbnails_->selectionModel()->select(selectionBeforePick_, QItemSelectionModel::ClearAndSelect);
    })));
    unsubscribe(viewport_, model.ImageChanged.Unsubscriber(model.ImageChanged.Subscribe([this] { ShowImage(); })));
    unsubscribe(fullscreenImage_, model.FullscreenImageChanged.Unsubscriber(
                                      model.FullscreenImageChanged.Subscribe([this] { ShowFullscreenImage(); })));
    unsubscribe(inspector_, model.InspectorChanged.Unsubscriber(model.InspectorChanged.Subscribe([this] {
        // The details pane is 300 wide with margins of 12 on both sides, so 276 remain; 268 by 192
        // fits inside that width and inside the label's height of 200.
        inspector_->setPixmap(FittedPixmap(ToImage(model_->InspectorThumbnail()), QSize(268, 192)));
    })));
    // The view does not touch its window. This request and the next are passed on as Qt signals,
    // and ViewerWindow answers this one by changing its window state.
    unsubscribe(this, model.FullscreenRequested.Unsubscriber(model.FullscreenRequested.Subscribe(
                          [this](bool enter) { emit fullscreenRequested(enter); })));
    unsubscribe(this, model.OpenImageInEditorRequested.Unsubscriber(model.OpenImageInEditorRequested.Subscribe(
                          [this](const std::string& path) { emit openImageInEditorRequested(Binding::ToQt(path)); })));
    unsubscribe(this, model.CloseRequested.Unsubscriber(model.CloseRequested.Subscribe([this] { RequestClose(); })));
}

// The new pixels go in before the size is set. ApplyZoom then sees a buffer other than the one it
// sized last and centres the view instead of keeping the old position.
void ViewerView::ShowImage() {
    viewport_->SetImage(ToImage(model_->CurrentPixels()));
    ApplyZoom();
}

void ViewerView::ShowFullscreenImage() { fullscreenImage_->SetImage(ToImage(model_->FullscreenPixels())); }

// Sizes the picture widget for the current zoom, then sets the scroll bars. It runs when the
// image, the zoom or the fit setting changes, and when the visible area is resized during fit.
void ViewerView::ApplyZoom() {
    const auto& pixels = model_->CurrentPixels();
    if (!pixels || pixels->Width <= 0 || pixels->Height <= 0) {
        // Without pixels the widget shrinks to a single pixel, and the remembered picture is
        // cleared so that the next one counts as new.
        viewport_->resize(1, 1);
        sizedPicture_ = nullptr;
        return;
    }
    QSize size(pixels->Width, pixels->Height);
    // A picture of 4000 by 3000 in a room of 1000 by 600 is fitted to 800 by 600. For an extreme
    // strip, such as 10000 by 1 in 500 by 500, whole-number scaling gives a height of 0, which
    // expandedTo raises to 1.
    if (model_->IsZoomFit()) {
        // Fit scales the image into the visible area.
        size = size.scaled(scroll_->viewport()->size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    } else {
        size = QSize(std::max(1, qRound(pixels->Width * model_->Zoom())),
                     std::max(1, qRound(pixels->Height * model_->Zoom())));
    }
    // Zooming the same picture keeps the point under the pointer (or the
    // middle of the view) where it was; a new picture shows its middle.
    QScrollBar* bars[] = {scroll_->horizontalScrollBar(), scroll_->verticalScrollBar()};
    const QSize room = scroll_->viewport()->size();
    // The anchor is a point in the visible area. The wheel handler sets it for the length of its
    // call; zooming by button or key finds none and uses the middle.
    const QPointF anchor = zoomAnchor_.value_or(QPointF(room.width() / 2.0, room.height() / 2.0));
    const QSize before = viewport_->size();
    // Pictures are told apart by the address of their pixels. The test for an empty old size also
    // matters for the fraction below, which divides by that size and is used just when this is
    // true.
    const bool samePicture = sizedPicture_ == pixels.get() && !before.isEmpty();
    // The anchor's place within the picture, from 0 to 1, has to be taken before the resize. With
    // the anchor at 300, the picture at -200 and a width of 1000, it is (300 + 200) / 1000 = 0.5.
    const QPointF fraction((anchor.x() - viewport_->x()) / before.width(),
                           (anchor.y() - viewport_->y()) / before.height());
    // The resize must come before the scroll bars are set, since their ranges follow the widget's
    // size and setValue cuts off what lies outside the range.
    viewport_->resize(size);
    sizedPicture_ = pixels.get();
    if (!samePicture) {
        for (QScrollBar* bar : bars) bar->setValue((bar->minimum() + bar->maximum()) / 2);
        return;
    }
    // Puts the same fraction back under the anchor: at 0.5, with a new width of 2000 and the
    // anchor at 300, the bar goes to 700, and picture point 1000 appears at 300 again. The clamp
    // covers a pointer beside a small centred picture, which would give a fraction below 0 or
    // above 1.
    bars[0]->setValue(qRound(std::clamp(fraction.x(), 0.0, 1.0) * size.width() - anchor.x()));
    bars[1]->setValue(qRound(std::clamp(fraction.y(), 0.0, 1.0) * size.height() - anchor.y()));
}

// Opens the picker and returns at once; the chosen folder arrives later through fileSelected.
// Cancelling sends no such signal, so the current folder stays loaded. The picker deletes itself
// on closing.
void ViewerView::ChooseFolder() {
    auto* picker =
        new QFileDialog(window(), panel::Tr("Viewer.SelectImageFolder"), Binding::ToQt(model_->CurrentDirectory()));
    picker->setObjectName(QStringLiteral("ViewerFolderDialog"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setFileMode(QFileDialog::Directory);
    picker->setOption(QFileDialog::ShowDirsOnly);
    connect(picker, &QFileDialog::fileSelected, this,
            [this](const QString& folder) { Run([&] { model_->LoadFolder(folder.toStdString()); }); });
    picker->open();
}

// Selected items are not returned in row order, so the rows are sorted to hand the files over as
// the list shows them. With nothing selected the list of rows is empty, and BatchFiles decides
// which files that stands for.
void ViewerView::OpenBatch() {
    std::vector<int32_t> rows;
    for (const QListWidgetItem* item : thumbnails_->selectedItems()) rows.push_back(thumbnails_->row(item));
    std::sort(rows.begin(), rows.end());
    auto* dialog = new ViewerBatchDialog(model_->BatchFiles(rows), model_->CurrentDirectory(), window());
    // A batch can rename files or write new ones into the folder, so the folder is read again once
    // it has completed.
    connect(dialog, &ViewerBatchDialog::batchCompleted, this, [this] { Run([&] { model_->Refresh(); }); });
    dialog->open();
}

// Clearing the model is not enough to free the memory, because the QImages made by ToImage hold
// their own references to the pixels. The pictures and icons are therefore emptied as well; the
// rows and their captions stay. ViewerWindow calls this once its close has been accepted.
void ViewerView::Cleanup() {
    model_->Cleanup();
    inspector_->setPixmap({});
    viewport_->SetImage({});
    fullscreenImage_->SetImage({});
    for (int i = 0; i < thumbnails_->count(); ++i) thumbnails_->item(i)->setIcon({});
}

// Takes the focus when shown, so that the keys work without a click first.
void ViewerView::showEvent(QShowEvent* event) {
    EditorDialogView::showEvent(event);
    setFocus();
}

// Maps a key to a viewer command and returns whether it was taken. Both keyPressEvent and the
// list's event filter use it, so a key means the same on every page. What a command does in the
// current mode is left to the model's HandleKey.
bool ViewerView::HandleViewerKey(QKeyEvent* event) {
    // A text box keeps the keys that type and edit; F11 is none of them.
    if (qobject_cast<QLineEdit*>(QApplication::focusWidget()) && event->key() != Qt::Key_F11) return false;
    // Checked for V alone, so that Ctrl+V and Alt+V pass through. Shift is not tested, so Shift+V
    // counts as V.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    std::optional<ViewerKey> key;
    switch (event->key()) {
        case Qt::Key_V:
            if (plain) key = ViewerKey::V;
            break;
        case Qt::Key_Escape: key = ViewerKey::Escape; break;
        case Qt::Key_F11: key = ViewerKey::F11; break;
        case Qt::Key_Backspace:
        case Qt::Key_PageUp:
        case Qt::Key_Left: key = ViewerKey::Previous; break;
        case Qt::Key_Space:
        case Qt::Key_PageDown:
        case Qt::Key_Right: key = ViewerKey::Next; break;
        case Qt::Key_Return:
        case Qt::Key_Enter: key = ViewerKey::Enter; break;
        default: break;
    }
    if (!key) return false;
    // A mapped key is accepted before the command runs and counts as used whatever the model does
    // with it, so it does not travel on to the parent.
    event->accept();
    Run([&] { model_->HandleKey(*key); });
    return true;
}

void ViewerView::keyPressEvent(QKeyEvent* event) {
    if (!HandleViewerKey(event)) EditorDialogView::keyPressEvent(event);
}

// Watches the thumbnail list, the scroll area's viewport and the full-screen picture. Returning
// true keeps an event from its widget. A key that HandleViewerKey does not take, such as Up or
// Down, gives false and still works in the list.
bool ViewerView::eventFilter(QObject* watched, QEvent* event) {
    // The list would take the arrows, space and Enter for itself.
    if (watched == thumbnails_ && event->type() == QEvent::KeyPress)
        return HandleViewerKey(static_cast<QKeyEvent*>(event));
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        bool used = false;
        zoomAnchor_ = wheel->position();  // the point under the pointer stays there
        // A changed zoom reaches ApplyZoom through the binding while this call runs, which is why
        // the anchor is set before it and cleared after it. If the model does not use the turn,
        // false lets the scroll area scroll as usual.
        Run([&] { used = model_->Wheel(wheel->angleDelta().y()); });
        zoomAnchor_.reset();
        return used;
    }
    // A fitted picture follows the room it has.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && model_->IsZoomFit()) ApplyZoom();
    // A double-click in the image view toggles full screen, and one on the full-screen picture
    // leaves it. In both places the event is consumed; elsewhere, as on a thumbnail, it goes on to
    // its widget.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == scroll_->viewport()) Run([&] { model_->ToggleFullscreen(); });
        if (watched == fullscreenImage_) Run([&] { model_->ExitFullscreen(); });
        return watched == scroll_->viewport() || watched == fullscreenImage_;
    }
    return EditorDialogView::eventFilter(watched, event);
}

// ---- Window ----

ViewerWindow::ViewerWindow(const QString& initialPath, QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("ViewerWindow"));
    // The window frees itself after closing, together with the view it owns. Code that waits
    // across a close therefore has to hold it through a guarded pointer, as AskThenClose does.
    setAttribute(Qt::WA_DeleteOnClose);
    Binding::FollowLanguage(this, [this] { setWindowTitle(panel::Tr("Ui.ZamoImageViewer")); });
    resize(1100, 720);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new ViewerView(initialPath, this);
    layout->addWidget(view_);
    connect(view_, &ViewerView::fullscreenRequested, this, [this](bool enter) {
        if (enter) {
            // The full-screen flag is removed from the saved state, so leaving always ends full
            // screen, even if the window was in it already. Other flags are kept: a maximised
            // window comes back maximised.
            stateBeforeFullscreen_ = windowState() & ~Qt::WindowFullScreen;
            setWindowState(windowState() | Qt::WindowFullScreen);
        } else {
            setWindowState(stateBeforeFullscreen_);
        }
    });
    // The view asked about unsaved edits already.
    connect(view_, &EditorDialogView::CloseRequested, this, [this] {
        // Has to be set before close(), or closeEvent would find the unsaved edits and ask a
        // second time.
        allowClose_ = true;
        close();
    });
    // The editor closing takes the viewer with it: its quick edits are asked
    // about first.
    if (owner) owner->installEventFilter(this);
}

// Steps in just when the owner is closing, closing has not been allowed yet and there are unsaved
// edits. In all other cases the event goes on to the owner unchanged.
bool ViewerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Close || watched != parentWidget() || allowClose_ || !view_->Model().HasUnsavedEdits())
        return QWidget::eventFilter(watched, event);
    // Ignoring the event and returning true keeps the owner open without its own close handler
    // seeing the attempt. AskThenClose closes the owner again once the user agrees.
    event->ignore();
    // While a question is already open, a further attempt to close is refused without asking
    // again.
    if (!promptOpen_) AskThenClose(parentWidget());
    return true;
}

// Without unsaved edits, or once closing is allowed, the window closes, frees its pictures and
// then emits closed(). Otherwise the close is refused for now, and AskThenClose repeats it after
// the answer.
void ViewerWindow::closeEvent(QCloseEvent* event) {
    if (allowClose_ || !view_->Model().HasUnsavedEdits()) {
        QWidget::closeEvent(event);
        view_->Cleanup();
        emit closed();
        return;
    }
    event->ignore();
    if (!promptOpen_) AskThenClose();
}

// Waits for the model's answer about unsaved edits, then closes this window and, if one was given,
// the owner whose closing started the question. Both are held by guarded pointers, because either
// can be destroyed during the wait.
Task<> ViewerWindow::AskThenClose(QPointer<QWidget> owner) {
    QPointer<ViewerWindow> self(this);
    promptOpen_ = true;
    const bool mayClose = co_await view_->Model().ConfirmCloseAsync();
    if (!self) co_return;
    // Reset before the answer is looked at, so that after a refusal the next attempt to close can
    // ask again.
    promptOpen_ = false;
    if (!mayClose) co_return;
    // Opens both gates at once: closeEvent accepts the close that follows, and eventFilter lets
    // the owner's close through, although the model may still report unsaved edits.
    allowClose_ = true;
    close();
    if (owner) owner->close();
}

}  // namespace zamo
