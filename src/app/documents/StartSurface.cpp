/*
 * Shows the start page: title, tagline, two command buttons and a list of recent files. The
 * surface opens nothing itself; clicks leave it as signals, a recent file's with its path. The
 * list is rebuilt from scratch on each setRecentFiles call, and the child buttons of the list's
 * frame are the sole record of what it shows.
 */
#include "app/documents/StartSurface.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/PanelControls.h"
#include "shell/i18n/I18nService.h"

namespace zamo {
namespace {

using panel::Tr;

// A recent file: its name over its path, both cut to the button's width.
class RecentFileButton final : public QPushButton {
public:
    RecentFileButton(StartRecentFile file, QWidget* parent) : QPushButton(parent), file_(std::move(file)) {
        setObjectName(QStringLiteral("StartRecentFile"));
        setFlat(true);
        // The two lines are painted by hand and the button has no text of its own, so its size
        // hint knows nothing of them; this height makes room.
        setMinimumHeight(40);
        // Tooltips guess rich text; the path is escaped so it shows as it is.
        setToolTip(QStringLiteral("<qt>%1</qt>").arg(file_.FilePath.toHtmlEscaped()));
    }
    QString elidedPath() const { return fontMetrics().elidedText(file_.FilePath, Qt::ElideRight, width() - 16); }

protected:
    // The base class draws the button first, so that its hover and pressed looks lie under the
    // text and don't cover it.
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        QPainter painter(this);
        QFont name = font();
        name.setPixelSize(12);
        QFont path = font();
        path.setPixelSize(10);
        // Leaves 8 pixels free on both sides: a button 316 wide gives the text 300.
        const int w = width() - 16;
        painter.setFont(name);
        painter.drawText(QPoint(8, 6 + QFontMetrics(name).ascent()),
                         QFontMetrics(name).elidedText(file_.DisplayName, Qt::ElideRight, w));
        painter.setFont(path);
        painter.setPen(palette().color(QPalette::PlaceholderText));
        // drawText takes the baseline, so the ascent is added to the line's top. With a name
        // height of 15 and a path ascent of 9, the path's baseline is at 6 + 15 + 1 + 9 = 31.
        painter.drawText(QPoint(8, 6 + QFontMetrics(name).height() + 1 + QFontMetrics(path).ascent()),
                         QFontMetrics(path).elidedText(file_.FilePath, Qt::ElideRight, w));
    }

private:
    StartRecentFile file_;
};

}  // namespace

StartSurface::StartSurface(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StartSurface"));
    auto* outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    auto* column = new QWidget(this);
    column->setMaximumWidth(460);
    auto* stack = new QVBoxLayout(column);
    stack->setSpacing(6);
    title_ = new QLabel(column);
    title_->setAlignment(Qt::AlignHCenter);
    title_->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: 700;"));
    tagline_ = new QLabel(column);
    tagline_->setAlignment(Qt::AlignHCenter);
    tagline_->setStyleSheet(QStringLiteral("font-size: 11px;"));
    stack->addWidget(title_);
    stack->addWidget(tagline_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 16, 0, 0);
    newDocument_ = new QPushButton(column);
    newDocument_->setObjectName(QStringLiteral("NewDocumentButton"));
    newDocument_->setMinimumWidth(148);
    open_ = new QPushButton(column);
    open_->setObjectName(QStringLiteral("OpenButton"));
    open_->setMinimumWidth(112);
    buttons->addStretch(1);
    buttons->addWidget(newDocument_);
    buttons->addWidget(open_);
    buttons->addStretch(1);
    stack->addLayout(buttons);
    recentHeading_ = new QLabel(column);
    recentHeading_->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 600; margin-top: 26px;"));
    stack->addWidget(recentHeading_);
    recentBox_ = new QFrame(column);
    recentBox_->setObjectName(QStringLiteral("StartRecentFilesList"));
    recentBox_->setFrameShape(QFrame::StyledPanel);
    recentList_ = new QVBoxLayout(recentBox_);
    recentList_->setContentsMargins(4, 4, 4, 4);
    stack->addWidget(recentBox_);
    outer->addWidget(column);

    connect(newDocument_, &QPushButton::clicked, this, &StartSurface::newDocumentRequested);
    connect(open_, &QPushButton::clicked, this, &StartSurface::openRequested);
    // Must come after the labels and buttons are created, since retranslate uses them all; their
    // texts are set nowhere else.
    Binding::FollowLanguage(this, [this] { retranslate(); });
    setRecentFiles({});
}

void StartSurface::retranslate() {
    title_->setText(Tr("Ui.ZamoStudio"));
    tagline_->setText(Tr("Ui.HighPerformanceCrossPlatformImageEditor"));
    newDocument_->setText(Tr("Ui.NewDocument"));
    open_->setText(Tr("Ui.Open_2"));
    recentHeading_->setText(Tr("Ui.RecentFiles"));
}

// Keeps the given order and doesn't filter duplicates. An empty list hides the heading along with
// the frame, which is also the state the constructor starts from.
void StartSurface::setRecentFiles(const std::vector<StartRecentFile>& files) {
    for (QPushButton* button : recentFileButtons()) {
        recentList_->removeWidget(button);
        delete button;
    }
    for (const StartRecentFile& file : files) {
        auto* button = new RecentFileButton(file, recentBox_);
        // The path is copied into the handler because file refers into the caller's vector, which
        // may be gone by the time of a click.
        connect(button, &QPushButton::clicked, this, [this, path = file.FilePath] { emit recentFileRequested(path); });
        recentList_->addWidget(button);
    }
    recentHeading_->setVisible(!files.empty());
    recentBox_->setVisible(!files.empty());
}

// Searches for QPushButton because RecentFileButton is local to this source and has no Q_OBJECT
// for findChildren to match. Another push button placed directly in the frame would be listed here
// and deleted by the next setRecentFiles.
QList<QPushButton*> StartSurface::recentFileButtons() const {
    return recentBox_->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
}

// Asks isHidden, not isVisible, which would be false as long as the window itself is not shown,
// even with files listed.
bool StartSurface::isRecentListVisible() const { return !recentBox_->isHidden(); }

}  // namespace zamo
