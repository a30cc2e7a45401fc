/*
 * Builds the window's top strip and turns mouse input on it into window actions. The constructor
 * lays out one row and ties the zoom and theme buttons to view model commands, while the caption
 * buttons, the drag and the double click act through host_, which is set after construction and
 * may stay null. A press or double click first asks IsInteractiveControl whether it landed on a
 * control, so that the free area alone starts a drag or toggles the window. The maximise button
 * and the double click share ToggleMaximized, which asks the host for the state instead of keeping
 * a copy.
 */
#include "app/main/TitleBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolButton>

#include "app/main/ChromeWidgets.h"
#include "app/menus/MenuBuilder.h"
#include "app/mvvm/EditorHosts.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/SvgIcon.h"
#include "shell/mvvm/IBindingSource.h"

namespace zamo {

TitleBar::TitleBar(IBindingSource& viewModel, MenuHost menuHost, QWidget* parent)
    : QFrame(parent), viewModel_(viewModel), menuHost_(menuHost) {
    setObjectName(QStringLiteral("TitleBar"));
    setFixedHeight(26);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/Assets/zamo-icon.svg")).pixmap(16, 16));
    icon->setContentsMargins(6, 0, 8, 0);
    row->addWidget(icon);
    menu_ = MenuBuilder::BuildMenuBar(viewModel, menuHost, this);
    row->addWidget(menu_, 0, Qt::AlignVCenter);

    auto* searchHost = new QFrame(this);
    searchHost->setObjectName(QStringLiteral("CommandSearchHost"));
    // The fixed size keeps the row's layout independent of how long the localised placeholder is.
    searchHost->setFixedSize(200, 20);
    auto* searchRow = new QHBoxLayout(searchHost);
    searchRow->setContentsMargins(5, 0, 5, 0);
    searchRow->setSpacing(2);
    auto* searchIcon = new SvgIcon(searchHost);
    searchIcon->setSource(QStringLiteral("/Assets/Icons/zoomin.svg"));
    searchIcon->setFixedSize(12, 12);
    searchRow->addWidget(searchIcon);
    searchBox_ = new QLineEdit(searchHost);
    searchBox_->setObjectName(QStringLiteral("CommandSearchBox"));
    searchBox_->setFrame(false);
    // Reached by a click or Ctrl+K, never as the window's first focus.
    searchBox_->setFocusPolicy(Qt::ClickFocus);
    // A dropped file must reach the window, not become text in the box.
    searchBox_->setAcceptDrops(false);
    Binding::FollowLanguage(searchBox_,
                            [this] { searchBox_->setPlaceholderText(Binding::Localised("Ui.SearchCommandsCtrlK")); });
    searchRow->addWidget(searchBox_, 1);
    auto* chevron = new SvgIcon(searchHost);
    chevron->setSource(QStringLiteral("/Assets/Icons/chevron-down.svg"));
    chevron->setFixedSize(12, 12);
    searchRow->addWidget(chevron);
    row->addSpacing(8);
    row->addWidget(searchHost, 0, Qt::AlignVCenter);
    row->addSpacing(8);

    // The stretch takes the spare width, which pushes the title and the buttons to the right and
    // leaves the empty area used for dragging.
    row->addStretch(1);

    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("TitleText"));
    // Plain text turns off QLabel's rich text detection, so a title with angle brackets is shown
    // literally.
    title->setTextFormat(Qt::PlainText);
    Chrome::BindText(title, viewModel, "Title");
    row->addWidget(title);
    row->addSpacing(24);

    auto* zoomOut = Chrome::IconButton(this, QStringLiteral("zoomout.svg"), 24, 22, "Ui.InterfaceZoomOutCtrl",
                                       QStringLiteral("HeaderUiZoomOut"));
    Binding::BindCommand(zoomOut, viewModel, "UiScaleDecreaseCommand", {}, "CanDecreaseUiScale");
    auto* zoomReset = new QToolButton(this);
    zoomReset->setObjectName(QStringLiteral("HeaderUiZoomReset"));
    zoomReset->setFixedSize(40, 22);
    zoomReset->setAutoRaise(true);
    zoomReset->setFocusPolicy(Qt::NoFocus);
    Chrome::BindTip(zoomReset, "Ui.ResetInterfaceZoomTo100Ctrl0");
    Binding::Follow(zoomReset, viewModel, "UiScale", [zoomReset, &viewModel] {
        const double* scale = viewModel.FindProperty<double>("UiScale");
        // A missing property counts as 1.0, so the button reads 100%; a scale of 1.25 reads 125%.
        // Rounding hides floating point noise such as 110.00000000000001.
        zoomReset->setText(QStringLiteral("%1%").arg(qRound((scale ? *scale : 1.0) * 100)));
    });
    Binding::BindCommand(zoomReset, viewModel, "UiScaleResetCommand");
    auto* zoomIn = Chrome::IconButton(this, QStringLiteral("zoomin.svg"), 24, 22, "Ui.InterfaceZoomInCtrl",
                                      QStringLiteral("HeaderUiZoomIn"));
    Binding::BindCommand(zoomIn, viewModel, "UiScaleIncreaseCommand", {}, "CanIncreaseUiScale");
    auto* theme = Chrome::IconButton(this, QStringLiteral("theme_dark.svg"), 24, 22, "Ui.ToggleLightDarkTheme",
                                     QStringLiteral("HeaderThemeToggle"));
    Binding::BindCommand(theme, viewModel, "ToggleThemeCommand");
    for (QWidget* w : {static_cast<QWidget*>(zoomOut), static_cast<QWidget*>(zoomReset), static_cast<QWidget*>(zoomIn),
                       static_cast<QWidget*>(theme)}) {
        w->setProperty("zamoClass", QStringLiteral("caption-btn"));
        row->addWidget(w);
        row->addSpacing(2);
    }
    row->addSpacing(4);

    auto* minimize = Chrome::IconButton(this, QStringLiteral("window_min.svg"), 28, 26, "Ui.Minimize",
                                        QStringLiteral("CaptionMinimize"));
    // host_ is tested at click time, not here, because SetWindowHost can run only after the
    // constructor has finished.
    connect(minimize, &QToolButton::clicked, this, [this] {
        if (host_) host_->SetHostWindowState(Qt::WindowMinimized);
    });
    maximizeRestore_ = Chrome::IconButton(this, QStringLiteral("window_max.svg"), 28, 26, "Ui.MaximizeRestore",
                                          QStringLiteral("MaximizeRestoreIcon"));
    connect(maximizeRestore_, &QToolButton::clicked, this, &TitleBar::ToggleMaximized);
    auto* close =
        Chrome::IconButton(this, QStringLiteral("close_x.svg"), 28, 26, "Ui.Close", QStringLiteral("CaptionClose"));
    close->setProperty("zamoClass", QStringLiteral("caption-btn caption-close"));
    connect(close, &QToolButton::clicked, this, [this] {
        if (host_) host_->CloseHost();
    });
    // The close button is left out because this would overwrite its two-class value with the plain
    // caption class.
    for (QToolButton* b : {minimize, maximizeRestore_}) b->setProperty("zamoClass", QStringLiteral("caption-btn"));
    row->addWidget(minimize);
    row->addWidget(maximizeRestore_);
    row->addWidget(close);
}

// Full screen counts as maximised here, so both show the restore icon. The zamoIcon property is
// kept on the same file name as the icon, and the two must change together.
void TitleBar::UpdateMaximizeRestoreIcon(Qt::WindowStates state) {
    const bool restore = state & (Qt::WindowMaximized | Qt::WindowFullScreen);
    maximizeRestore_->setIcon(ThemedIcon(restore ? QStringLiteral(":/Assets/Icons/window_restore.svg")
                                                 : QStringLiteral(":/Assets/Icons/window_max.svg")));
    maximizeRestore_->setProperty("zamoIcon",
                                  restore ? QStringLiteral("window_restore.svg") : QStringLiteral("window_max.svg"));
}

void TitleBar::ToggleMaximized() {
    if (!host_) return;
    const Qt::WindowStates state = host_->HostWindowState();
    host_->SetHostWindowState(state & Qt::WindowMaximized ? Qt::WindowNoState : Qt::WindowMaximized);
    // The state is read again because the host decides what really happens to the request. Outside
    // the main window the icon is not touched here, so the host's owner has to call
    // UpdateMaximizeRestoreIcon itself.
    if (menuHost_ == MenuHost::MainWindow) UpdateMaximizeRestoreIcon(host_->HostWindowState());
}

bool TitleBar::IsInteractiveControl(QWidget* source) const {
    // The walk starts at the deepest child and climbs, so a part nested inside a button or menu
    // bar still counts as that control. It stops at this bar, so ancestors outside it have no say,
    // and a null source gives false.
    for (QWidget* w = source; w && w != this; w = w->parentWidget()) {
        if (qobject_cast<QMenuBar*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w)) return true;
    }
    return false;
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    QFrame::mousePressEvent(event);
    if (!host_ || event->button() != Qt::LeftButton) return;
    // A drag starts from the normal state alone; in the other states the press ends here.
    if (host_->HostWindowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
    // While a popup such as an open menu is showing, the press belongs to it and must not start a
    // move.
    if (QApplication::activePopupWidget() || IsInteractiveControl(childAt(event->position().toPoint()))) return;
    host_->BeginMoveDrag();
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
    // QWidget's handler passes a double click on to mousePressEvent, so the press logic above runs
    // first, even in the editor view.
    QFrame::mouseDoubleClickEvent(event);
    // The editor view leaves the double click without behaviour.
    if (menuHost_ != MenuHost::MainWindow || IsInteractiveControl(childAt(event->position().toPoint()))) return;
    ToggleMaximized();
}

}  // namespace zamo
