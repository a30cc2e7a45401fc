#include "app/panels/HistoryPanel.h"

#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/PanelControls.h"
#include "shell/i18n/I18nService.h"

namespace zamo {
namespace {

using panel::FollowKey;
using panel::KeyedText;
QString Text(const std::string& s) { return QString::fromStdString(s); }
// The branch count in the user's language.
QString BranchLine(const HistoryViewModel& model) { return Text(I18n::Text(model.HistoryBranchText())); }

QIcon Picture(const PresentationBitmapPtr& bitmap) {
    if (!bitmap || bitmap->Width == 0 || bitmap->Height == 0) return {};
    QImage image(bitmap->Pixels.data(), static_cast<int>(bitmap->Width), static_cast<int>(bitmap->Height),
                 static_cast<qsizetype>(bitmap->Stride()), QImage::Format_RGBA8888);
    return QIcon(QPixmap::fromImage(image.copy()));
}

// Shows the row in the item, remaking the icon only when the row's picture changed.
void ShowRow(QListWidgetItem* item, const HistoryStepRow& row) {
    const void* picture = row.Thumbnail().get();
    if (item->data(Qt::UserRole + 1).isNull() || item->data(Qt::UserRole + 1).value<const void*>() != picture) {
        item->setIcon(Picture(row.Thumbnail()));
        item->setData(Qt::UserRole + 1, QVariant::fromValue(picture));
    }
    item->setText(Text(row.Label()));
}

}  // namespace

HistoryPanel::HistoryPanel(HistoryViewModel& history, QWidget* parent) : QWidget(parent), viewModel_(history) {
    setObjectName(QStringLiteral("HistoryPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    auto* heading = new QLabel(this);
    FollowKey(heading, "Ui.Snapshots");
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    layout->addWidget(heading);

    auto* nameRow = new QGridLayout;
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("SnapshotName"));
    FollowKey(name_, "Ui.SnapshotName", KeyedText::Placeholder);
    connect(name_, &QLineEdit::textChanged, this,
            [this](const QString& t) { viewModel_.SetNewSnapshotName(t.toStdString()); });
    newSnapshot_ = new QPushButton(this);
    FollowKey(newSnapshot_, "Ui.NewSnapshot");
    newSnapshot_->setObjectName(QStringLiteral("NewSnapshotButton"));
    connect(newSnapshot_, &QPushButton::clicked, this, [this] { viewModel_.NewSnapshot(); });
    // Enter after the name takes the snapshot, as the button beside it does.
    connect(name_, &QLineEdit::returnPressed, this, [this] { viewModel_.NewSnapshot(); });
    nameRow->addWidget(name_, 0, 0);
    nameRow->addWidget(newSnapshot_, 0, 1);
    nameRow->setColumnStretch(0, 1);
    layout->addLayout(nameRow);

    snapshots_ = new QListWidget(this);
    snapshots_->setObjectName(QStringLiteral("SnapshotList"));
    snapshots_->setMaximumHeight(110);
    connect(snapshots_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!syncing_) viewModel_.SetSelectedHistorySnapshotIndex(row);
    });
    layout->addWidget(snapshots_);
    restore_ = new QPushButton(this);
    FollowKey(restore_, "Ui.RestoreSnapshot");
    restore_->setObjectName(QStringLiteral("RestoreSnapshotButton"));
    connect(restore_, &QPushButton::clicked, this, [this] { viewModel_.RestoreHistorySnapshot(); });
    layout->addWidget(restore_);
    branches_ = new QLabel(this);
    branches_->setObjectName(QStringLiteral("HistoryBranchText"));
    branches_->setTextFormat(Qt::PlainText);
    layout->addWidget(branches_);

    // The start row sits in a list of its own, so that the step list keeps
    // one row per entry; the two read as one list.
    start_ = new QListWidget(this);
    start_->setObjectName(QStringLiteral("HistoryStart"));
    start_->setIconSize(QSize(28, 28));
    start_->setFrameShape(QFrame::NoFrame);
    start_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    start_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(start_, &QListWidget::itemSelectionChanged, this, [this] {
        if (syncing_ || start_->selectedItems().isEmpty()) return;
        // Queued: the jump refreshes this very list.
        QTimer::singleShot(0, this, [this] { viewModel_.JumpToHistoryStart(); });
    });
    layout->addWidget(start_);

    steps_ = new QListWidget(this);
    steps_->setObjectName(QStringLiteral("HistorySteps"));
    steps_->setIconSize(QSize(28, 28));
    steps_->setFrameShape(QFrame::NoFrame);
    connect(steps_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (syncing_ || row < 0) return;
        // Queued: the jump refreshes this very list.
        QTimer::singleShot(0, this, [this, row] { viewModel_.SetSelectedHistoryIndex(row); });
    });
    layout->addWidget(steps_, 1);

    rowsSubscription_ = ScopedSubscription(viewModel_.HistoryRowsChanged, [this] { rebuild(); });
    propertySubscription_ = ScopedSubscription(viewModel_.PropertyChanged, [this](std::string_view name) {
        if (name == "SelectedHistoryIndex" || name == "SelectedHistorySnapshotIndex")
            syncSelection();
        else if (name == "HistoryBranchText")
            branches_->setText(BranchLine(viewModel_));
        else if (name == "NewSnapshotName" && name_->text().toStdString() != viewModel_.NewSnapshotName())
            name_->setText(Text(viewModel_.NewSnapshotName()));
    });
    Binding::FollowLanguage(branches_, [this] { branches_->setText(BranchLine(viewModel_)); });
    rebuild();
}

void HistoryPanel::rebuild() {
    syncing_ = true;
    const auto& steps = viewModel_.HistorySteps();
    while (steps_->count() > static_cast<int>(steps.size())) delete steps_->takeItem(steps_->count() - 1);
    for (size_t i = 0; i < steps.size(); ++i) {
        QListWidgetItem* item = static_cast<int>(i) < steps_->count() ? steps_->item(static_cast<int>(i)) : nullptr;
        ShowRow(item ? item : new QListWidgetItem(steps_), *steps[i]);
    }
    const auto& start = viewModel_.HistoryStartRow();
    if (!start) start_->clear();
    if (start) ShowRow(start_->count() > 0 ? start_->item(0) : new QListWidgetItem(start_), *start);
    start_->setVisible(start != nullptr);
    if (start) start_->setFixedHeight(start_->sizeHintForRow(0) + 2 * start_->frameWidth());
    snapshots_->clear();
    for (const auto& snapshot : viewModel_.HistorySnapshots()) snapshots_->addItem(Text(snapshot.Label));
    branches_->setText(BranchLine(viewModel_));
    syncing_ = false;
    syncSelection();
}

void HistoryPanel::syncSelection() {
    syncing_ = true;
    steps_->setCurrentRow(viewModel_.SelectedHistoryIndex());
    if (viewModel_.SelectedHistoryIndex() < 0) steps_->clearSelection();
    // The start row is current while every entry is undone.
    if (QListWidgetItem* start = start_->item(0)) start->setSelected(viewModel_.SelectedHistoryIndex() < 0);
    snapshots_->setCurrentRow(viewModel_.SelectedHistorySnapshotIndex());
    syncing_ = false;
}

QWidget* CreateHistoryPanel(HistoryViewModel& history, QWidget* parent) { return new HistoryPanel(history, parent); }

}  // namespace zamo
