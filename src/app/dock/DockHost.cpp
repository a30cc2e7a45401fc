#include "app/dock/DockHost.h"

#include <cmath>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QRubberBand>
#include <QSplitterHandle>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/menus/QtKeyChord.h"
#include "app/mvvm/ViewModelBinding.h"

namespace zamo {

// The tab strip of a tool pane: a drag that leaves the press point by more
// than the platform's drag distance carries the panel to another zone.
class DockTabBar final : public QTabBar {
public:
    DockTabBar(DockHost* host, QWidget* parent) : QTabBar(parent), host_(host) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        QTabBar::mousePressEvent(event);
        if (event->button() != Qt::LeftButton) return;
        pressTab_ = tabAt(event->position().toPoint());
        pressPos_ = event->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint pos = event->position().toPoint();
        if (!dragging_ && pressTab_ >= 0 && (event->buttons() & Qt::LeftButton) &&
            (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
            dragging_ = true;
            host_->beginTabDrag(tabData(pressTab_).toString().toStdString(), mapTo(host_, pos));
        }
        if (dragging_) {
            host_->moveTabDrag(mapTo(host_, pos));
            return;
        }
        QTabBar::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (dragging_ && event->button() == Qt::LeftButton) {
            dragging_ = false;
            pressTab_ = -1;
            host_->endTabDrag(mapTo(host_, event->position().toPoint()), true);
            return;
        }
        pressTab_ = -1;
        QTabBar::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (dragging_ && event->key() == Qt::Key_Escape) {
            dragging_ = false;
            pressTab_ = -1;
            host_->endTabDrag(QPoint(), false);
            return;
        }
        QTabBar::keyPressEvent(event);
    }

private:
    DockHost* host_;
    int pressTab_ = -1;
    QPoint pressPos_;
    bool dragging_ = false;
};

namespace {

class PaneTabs final : public QTabWidget {
public:
    PaneTabs(DockHost* host, QWidget* parent) : QTabWidget(parent) { setTabBar(new DockTabBar(host, this)); }
};

QString Text(const std::string& s) { return QString::fromStdString(s); }

// The close buttons Qt puts on tabs carry its own English tip ("Close Tab")
// in every language: they take the tables' word.
void LabelCloseButtons(QTabWidget* tabs) {
    QTabBar* bar = tabs->tabBar();
    const QString tip = Binding::Localised("Ui.Close");
    for (int i = 0; i < bar->count(); ++i)
        for (const QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget* button = bar->tabButton(i, side)) button->setToolTip(tip);
}

bool deferHiddenPanels = false;

}  // namespace

void DockHost::SetDeferHiddenPanels(bool defer) { deferHiddenPanels = defer; }

DockHost::DockHost(ZamoDockFactory& factory, PanelWidgetProvider panels, DocumentWidgetProvider documents,
                   QWidget* parent)
    : QWidget(parent), factory_(factory), panelProvider_(std::move(panels)), documentProvider_(std::move(documents)) {
    setObjectName(QStringLiteral("DockHost"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mainSplitter_ = new QSplitter(Qt::Horizontal, this);
    mainSplitter_->setObjectName(QStringLiteral("MainLayout"));
    mainSplitter_->setHandleWidth(HandleWidth);
    mainSplitter_->setChildrenCollapsible(false);
    layout->addWidget(mainSplitter_);

    auto makeColumn = [this](const char* name) {
        auto* column = new QSplitter(Qt::Vertical, mainSplitter_);
        column->setObjectName(QString::fromLatin1(name));
        column->setHandleWidth(HandleWidth);
        column->setChildrenCollapsible(false);
        return column;
    };
    leftColumn_ = makeColumn("LeftPane");
    documents_ = new QTabWidget(mainSplitter_);
    documents_->setObjectName(QStringLiteral("DocumentsPane"));
    documents_->setTabsClosable(true);
    documents_->setDocumentMode(true);
    rightColumn_ = makeColumn("RightPane");
    mainSplitter_->addWidget(leftColumn_);
    mainSplitter_->addWidget(documents_);
    mainSplitter_->addWidget(rightColumn_);
    mainSplitter_->setStretchFactor(0, 0);
    mainSplitter_->setStretchFactor(1, 1);
    mainSplitter_->setStretchFactor(2, 0);

    leftColumn_->addWidget(makePane(factory_.LeftTopPane().get()));
    leftColumn_->addWidget(makePane(factory_.LeftBottomPane().get()));
    rightColumn_->addWidget(makePane(factory_.RightTopPane().get()));
    rightColumn_->addWidget(makePane(factory_.RightBottomPane().get()));

    Binding::FollowLanguage(this, [this] {
        for (auto& [pane, tabs] : panes_) LabelCloseButtons(tabs);
        LabelCloseButtons(documents_);
    });

    dropPreview_ = new QRubberBand(QRubberBand::Rectangle, this);
    dropPreview_->hide();

    for (ToolDock* pane : {factory_.LeftTopPane().get(), factory_.LeftBottomPane().get(), factory_.RightTopPane().get(),
                           factory_.RightBottomPane().get()}) {
        follow(*pane, [this, pane](std::string_view name) {
            if (name == "VisibleDockables" || name == "ActiveDockable") {
                syncPane(pane);
                syncColumn(factory_.LeftPane().get(), leftColumn_, factory_.LeftTopPane().get(),
                           factory_.LeftBottomPane().get());
                syncColumn(factory_.RightPane().get(), rightColumn_, factory_.RightTopPane().get(),
                           factory_.RightBottomPane().get());
            } else if (name == "Proportion") {
                syncColumn(factory_.LeftPane().get(), leftColumn_, factory_.LeftTopPane().get(),
                           factory_.LeftBottomPane().get());
                syncColumn(factory_.RightPane().get(), rightColumn_, factory_.RightTopPane().get(),
                           factory_.RightBottomPane().get());
            }
        });
    }
    for (Dockable* column :
         {static_cast<Dockable*>(factory_.LeftPane().get()), static_cast<Dockable*>(factory_.RightPane().get()),
          static_cast<Dockable*>(factory_.DocumentsPane().get())}) {
        follow(*column, [this](std::string_view name) {
            if (name == "Proportion" || name == "MinWidth" || name == "MaxWidth") applyMainSizes();
        });
    }
    follow(*factory_.DocumentsPane(), [this](std::string_view name) {
        if (name == "VisibleDockables" || name == "ActiveDockable") syncDocuments();
    });
    for (const auto& panel : factory_.Panels()) {
        PanelTool* p = panel.get();
        follow(*p, [this, p](std::string_view name) {
            if (name != "Title") return;
            for (auto& [pane, tabs] : panes_) {
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->tabBar()->tabData(i).toString().toStdString() == p->Id)
                        tabs->setTabText(i, Text(p->Title()));
            }
            auto slot = panelWidgets_.find(p->Id);
            if (slot != panelWidgets_.end() && slot->second && slot->second->property("zamoPanelPlaceholder").toBool())
                static_cast<QLabel*>(slot->second.data())->setText(Text(p->Title()));
        });
    }
    subscriptions_.emplace_back(factory_.DocumentRemoved, [this](DocumentDockable& document) {
        auto it = documentWidgets_.find(&document);
        if (it == documentWidgets_.end()) return;
        if (it->second) it->second->deleteLater();
        documentWidgets_.erase(it);
        documentTitles_.erase(&document);
    });

    connect(documents_, &QTabWidget::currentChanged, this, [this](int index) {
        if (syncing_ || detached_ || !factory_.DocumentsPane()) return;
        const auto& items = factory_.DocumentsPane()->VisibleDockables();
        if (index >= 0 && index < static_cast<int>(items.size()))
            factory_.DocumentsPane()->SetActiveDockable(items[index]);
    });
    connect(documents_, &QTabWidget::tabCloseRequested, this, [this](int index) {
        if (detached_ || !factory_.DocumentsPane()) return;
        const auto items = factory_.DocumentsPane()->VisibleDockables();
        if (index >= 0 && index < static_cast<int>(items.size())) factory_.CloseDockable(*items[index]);
    });
    connect(mainSplitter_, &QSplitter::splitterMoved, this, [this] { onMainSplitterMoved(); });
    connect(leftColumn_, &QSplitter::splitterMoved, this, [this] { onColumnSplitterMoved(true); });
    connect(rightColumn_, &QSplitter::splitterMoved, this, [this] { onColumnSplitterMoved(false); });
    for (QSplitter* s : {mainSplitter_, leftColumn_, rightColumn_}) watchHandles(s);

    for (const auto& [pane, tabs] : panes_) syncPane(const_cast<ToolDock*>(pane));
    syncDocuments();
    syncColumn(factory_.LeftPane().get(), leftColumn_, factory_.LeftTopPane().get(), factory_.LeftBottomPane().get());
    syncColumn(factory_.RightPane().get(), rightColumn_, factory_.RightTopPane().get(),
               factory_.RightBottomPane().get());
    applyMainSizes();
}

DockHost::~DockHost() { detach(); }

void DockHost::detach() {
    if (detached_) return;
    detached_ = true;
    subscriptions_.clear();
    documentTitles_.clear();
    for (auto& [pane, tabs] : panes_) {
        const QSignalBlocker blocker(tabs);
        while (tabs->count() > 0) tabs->removeTab(0);
    }
    for (auto& [id, widget] : panelWidgets_)
        if (widget) widget->deleteLater();
    panelWidgets_.clear();
    for (auto& [id, page] : deferredPages_)
        if (page) page->deleteLater();
    deferredPages_.clear();
    for (auto& [doc, widget] : documentWidgets_)
        if (widget) widget->deleteLater();
    documentWidgets_.clear();
}

void DockHost::follow(Dockable& dockable, std::function<void(std::string_view)> onChange) {
    subscriptions_.emplace_back(dockable.PropertyChanged, std::move(onChange));
}

QTabWidget* DockHost::makePane(ToolDock* pane) {
    auto* tabs = new PaneTabs(this, this);
    tabs->setObjectName(Text(pane->Id));
    tabs->setDocumentMode(true);
    tabs->setTabsClosable(true);
    panes_[pane] = tabs;
    connect(tabs, &QTabWidget::currentChanged, this, [this, pane, tabs](int index) {
        if (syncing_ || detached_ || index < 0) return;
        const std::string id = tabs->tabBar()->tabData(index).toString().toStdString();
        if (auto panel = factory_.FindPanel(id)) pane->SetActiveDockable(panel);
    });
    // Showing another tab never hands the focus to a text field on its page
    // (Qt moves it there when the old page hid the focused widget): keys go
    // on reaching the window's shortcuts.
    connect(tabs, &QTabWidget::currentChanged, this, [tabs](int) {
        QWidget* focused = QApplication::focusWidget();
        QWidget* page = tabs->currentWidget();
        if (focused && page && page->isAncestorOf(focused) && QtKeyChord::IsTextInput(focused)) focused->clearFocus();
    });
    connect(tabs, &QTabWidget::tabCloseRequested, this, [this, tabs](int index) {
        if (detached_) return;
        emit panelCloseRequested(tabs->tabBar()->tabData(index).toString());
    });
    return tabs;
}

QTabWidget* DockHost::paneWidget(const ToolDock* pane) const {
    auto it = panes_.find(pane);
    return it == panes_.end() ? nullptr : it->second;
}

QWidget* DockHost::panelWidget(const std::string& panelId) {
    auto& slot = panelWidgets_[panelId];
    if (slot) return slot;
    QWidget* widget = createPanelWidget(panelId, this);
    slot = widget;
    replaceDeferredPage(panelId, widget);
    return widget;
}

QWidget* DockHost::createPanelWidget(const std::string& panelId, QWidget* parent) {
    const auto panel = factory_.FindPanel(panelId);
    QWidget* widget = panel && panelProvider_ ? panelProvider_(*panel) : nullptr;
    if (!widget) {
        auto* placeholder = new QLabel(parent);
        placeholder->setTextFormat(Qt::PlainText);
        placeholder->setAlignment(Qt::AlignCenter);
        placeholder->setText(panel ? Text(panel->Title()) : Text(panelId));
        // Titles follow the language; the placeholder shows the title.
        placeholder->setProperty("zamoPanelPlaceholder", true);
        widget = placeholder;
    }
    widget->setObjectName(Text(panelId) + QStringLiteral("Panel"));
    return widget;
}

QWidget* DockHost::pageFor(const std::string& panelId, bool shown) {
    auto built = panelWidgets_.find(panelId);
    if (shown || !deferHiddenPanels || (built != panelWidgets_.end() && built->second)) return panelWidget(panelId);
    QPointer<QWidget>& page = deferredPages_[panelId];
    if (!page) page = new QWidget(this);
    return page;
}

void DockHost::replaceDeferredPage(const std::string& panelId, QWidget* panel) {
    auto it = deferredPages_.find(panelId);
    if (it == deferredPages_.end()) return;
    const QPointer<QWidget> page = it->second;
    deferredPages_.erase(it);
    if (!page) return;
    for (auto& [pane, tabs] : panes_) {
        const int index = tabs->indexOf(page);
        if (index < 0) continue;
        const QSignalBlocker blocker(tabs);
        const bool wasSyncing = syncing_;
        syncing_ = true;
        const int current = tabs->currentIndex();
        const QString text = tabs->tabText(index);
        const QVariant data = tabs->tabBar()->tabData(index);
        tabs->removeTab(index);
        tabs->insertTab(index, panel, text);
        tabs->tabBar()->setTabData(index, data);
        LabelCloseButtons(tabs);
        tabs->setCurrentIndex(current);
        syncing_ = wasSyncing;
    }
    page->deleteLater();
}

void DockHost::realizeNextDeferred() {
    realizeQueued_ = false;
    if (detached_ || realizeHeld_) return;
    std::erase_if(deferredPages_, [](const auto& entry) { return !entry.second; });
    if (deferredPages_.empty()) return;
    panelWidget(deferredPages_.begin()->first);
    if (!deferredPages_.empty()) {
        realizeQueued_ = true;
        QTimer::singleShot(0, this, [this] { realizeNextDeferred(); });
    }
}

void DockHost::realizeDeferredPanels() {
    while (!detached_ && !deferredPages_.empty()) panelWidget(deferredPages_.begin()->first);
}

void DockHost::holdDeferredPanels(bool hold) {
    realizeHeld_ = hold;
    if (!hold) queueDeferredRealization();
}

void DockHost::queueDeferredRealization() {
    if (deferredPages_.empty() || realizeQueued_ || realizeHeld_ || detached_) return;
    realizeQueued_ = true;
    QTimer::singleShot(0, this, [this] { realizeNextDeferred(); });
}

void DockHost::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    queueDeferredRealization();
}

void DockHost::syncPane(ToolDock* pane) {
    if (detached_) return;
    QTabWidget* tabs = paneWidget(pane);
    if (!tabs) return;
    const QSignalBlocker blocker(tabs);
    syncing_ = true;
    const auto& wanted = pane->VisibleDockables();
    bool same = tabs->count() == static_cast<int>(wanted.size());
    for (int i = 0; same && i < tabs->count(); ++i)
        same = tabs->tabBar()->tabData(i).toString().toStdString() == wanted[i]->Id;
    if (!same) {
        while (tabs->count() > 0) {
            QWidget* page = tabs->widget(0);
            tabs->removeTab(0);
            if (page) {
                page->hide();
                page->setParent(this);
            }
        }
        for (const auto& item : wanted) {
            const int index = tabs->addTab(pageFor(item->Id, item == pane->ActiveDockable()), Text(item->Title()));
            tabs->tabBar()->setTabData(index, Text(item->Id));
        }
        LabelCloseButtons(tabs);
    }
    int current = -1;
    for (int i = 0; i < static_cast<int>(wanted.size()); ++i)
        if (wanted[i] == pane->ActiveDockable()) current = i;
    if (current >= 0) {
        tabs->setCurrentIndex(current);
        // A tab shown for the first time gets its panel.
        panelWidget(wanted[static_cast<size_t>(current)]->Id);
    }
    syncing_ = false;
}

void DockHost::syncDocuments() {
    if (detached_ || !factory_.DocumentsPane()) return;
    const QSignalBlocker blocker(documents_);
    syncing_ = true;
    const auto& wanted = factory_.DocumentsPane()->VisibleDockables();
    while (documents_->count() > 0) documents_->removeTab(0);
    for (const auto& item : wanted) {
        auto& widget = documentWidgets_[item.get()];
        if (!widget) {
            auto* document = dynamic_cast<DocumentDockable*>(item.get());
            widget = document && documentProvider_ ? documentProvider_(*document) : nullptr;
            if (!widget) widget = new QWidget(this);
        }
        documents_->addTab(widget, Text(item->Title()));
        Dockable* document = item.get();
        if (!documentTitles_.contains(document))
            documentTitles_.emplace(
                document, ScopedSubscription(document->PropertyChanged, [this, document](std::string_view name) {
                    if (name != "Title" || detached_) return;
                    auto widget = documentWidgets_.find(document);
                    if (widget == documentWidgets_.end() || !widget->second) return;
                    const int index = documents_->indexOf(widget->second);
                    if (index >= 0) documents_->setTabText(index, Text(document->Title()));
                }));
    }
    LabelCloseButtons(documents_);
    for (int i = 0; i < static_cast<int>(wanted.size()); ++i)
        if (wanted[i] == factory_.DocumentsPane()->ActiveDockable()) documents_->setCurrentIndex(i);
    syncing_ = false;
}

void DockHost::syncColumn(ProportionalDock* column, QSplitter* splitter, ToolDock* top, ToolDock* bottom) {
    if (detached_ || !column) return;
    QTabWidget* topTabs = paneWidget(top);
    QTabWidget* bottomTabs = paneWidget(bottom);
    const bool topEmpty = ZamoDockFactory::IsDockEmpty(top);
    const bool bottomEmpty = ZamoDockFactory::IsDockEmpty(bottom);
    topTabs->setVisible(!topEmpty);
    bottomTabs->setVisible(!bottomEmpty);
    if (topEmpty || bottomEmpty) return;
    const int total = std::max(0, splitter->height() - splitter->handleWidth());
    double share = top->Proportion();
    if (!ZamoDockFactory::IsUsableProportion(share)) share = 0.5;
    if (total <= 0) return;
    const int topHeight = static_cast<int>(std::lround(total * share));
    splitter->setSizes({topHeight, total - topHeight});
}

void DockHost::applyMainSizes() {
    if (detached_ || !factory_.LeftPane()) return;
    ProportionalDock* left = factory_.LeftPane().get();
    ProportionalDock* right = factory_.RightPane().get();
    const bool leftShown = !factory_.IsLeftColumnCollapsed();
    const bool rightShown = !factory_.IsRightColumnCollapsed();
    leftColumn_->setVisible(leftShown);
    rightColumn_->setVisible(rightShown);
    for (auto [column, widget] : {std::pair{left, leftColumn_}, std::pair{right, rightColumn_}}) {
        widget->setMinimumWidth(static_cast<int>(column->MinWidth()));
        const double max = column->MaxWidth();
        widget->setMaximumWidth(std::isfinite(max) ? static_cast<int>(max) : QWIDGETSIZE_MAX);
    }
    // Shares are of the width less the two 4 px handles, as the model counts.
    const double usable = width() - ZamoDockFactory::SplitterAllowance;
    if (usable <= 0) return;
    auto pixels = [usable](double share) {
        return std::isfinite(share) ? static_cast<int>(std::lround(usable * share)) : 0;
    };
    const int l = leftShown ? pixels(left->Proportion()) : 0;
    const int r = rightShown ? pixels(right->Proportion()) : 0;
    const int d = std::max(0, static_cast<int>(usable) - l - r);
    mainSplitter_->setSizes({l, d, r});
}

void DockHost::onMainSplitterMoved() {
    if (detached_ || !factory_.LeftPane()) return;
    const double usable = width() - ZamoDockFactory::SplitterAllowance;
    if (usable <= 0) return;
    const QList<int> sizes = mainSplitter_->sizes();
    syncing_ = true;
    if (leftColumn_->isVisible()) factory_.LeftPane()->SetProportion(sizes[0] / usable);
    if (rightColumn_->isVisible()) factory_.RightPane()->SetProportion(sizes[2] / usable);
    factory_.DocumentsPane()->SetProportion(sizes[1] / usable);
    syncing_ = false;
}

void DockHost::onColumnSplitterMoved(bool left) {
    if (detached_) return;
    QSplitter* splitter = left ? leftColumn_ : rightColumn_;
    ToolDock* top = (left ? factory_.LeftTopPane() : factory_.RightTopPane()).get();
    ToolDock* bottom = (left ? factory_.LeftBottomPane() : factory_.RightBottomPane()).get();
    const QList<int> sizes = splitter->sizes();
    const double total = sizes[0] + sizes[1];
    if (total <= 0) return;
    top->SetProportion(sizes[0] / total);
    bottom->SetProportion(sizes[1] / total);
}

void DockHost::watchHandles(QSplitter* splitter) {
    for (int i = 1; i < splitter->count(); ++i) splitter->handle(i)->installEventFilter(this);
}

bool DockHost::eventFilter(QObject* watched, QEvent* event) {
    // The end of a drag on a main-row handle records the column widths.
    if (event->type() == QEvent::MouseButtonRelease && !detached_) {
        if (auto* handle = qobject_cast<QSplitterHandle*>(watched); handle && handle->splitter() == mainSplitter_)
            factory_.CapturePanelWidthsFromLayout();
    }
    return QWidget::eventFilter(watched, event);
}

void DockHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (detached_) return;
    factory_.UpdatePanelProportions(width());
    applyMainSizes();
    syncColumn(factory_.LeftPane().get(), leftColumn_, factory_.LeftTopPane().get(), factory_.LeftBottomPane().get());
    syncColumn(factory_.RightPane().get(), rightColumn_, factory_.RightTopPane().get(),
               factory_.RightBottomPane().get());
}

// ---- Tab drags ---------------------------------------------------------------

QString DockHost::zoneAt(const QPoint& hostPos) const {
    if (!rect().contains(hostPos)) return QStringLiteral("Floating");
    static const std::pair<const char*, bool> zones[] = {
        {"Left1Top", true}, {"Left1Bottom", true}, {"RightTop", false}, {"RightBottom", false}};
    for (const auto& [zone, left] : zones) {
        const QRect r = zoneRect(QString::fromLatin1(zone));
        if (r.isValid() && r.contains(hostPos)) return QString::fromLatin1(zone);
    }
    return QString();
}

QRect DockHost::zoneRect(const QString& zone) const {
    // A collapsed column is reached through a strip along its edge.
    constexpr int EdgeStrip = 40;
    const bool left = zone.startsWith(QStringLiteral("Left"));
    const bool top = zone.endsWith(QStringLiteral("Top"));
    QSplitter* column = left ? leftColumn_ : rightColumn_;
    if (!column->isVisible()) {
        const QRect strip =
            left ? QRect(0, 0, EdgeStrip, height()) : QRect(width() - EdgeStrip, 0, EdgeStrip, height());
        return top ? QRect(strip.x(), 0, strip.width(), height() / 2)
                   : QRect(strip.x(), height() / 2, strip.width(), height() - height() / 2);
    }
    const ToolDock* pane = (left ? (top ? factory_.LeftTopPane() : factory_.LeftBottomPane())
                                 : (top ? factory_.RightTopPane() : factory_.RightBottomPane()))
                               .get();
    QTabWidget* tabs = paneWidget(pane);
    const QRect columnRect(column->mapTo(this, QPoint()), column->size());
    if (!tabs || !tabs->isVisible()) {
        // An empty pane beside a full one: its half of the column.
        return top ? QRect(columnRect.x(), columnRect.y(), columnRect.width(), columnRect.height() / 2)
                   : QRect(columnRect.x(), columnRect.y() + columnRect.height() / 2, columnRect.width(),
                           columnRect.height() - columnRect.height() / 2);
    }
    QTabWidget* other = paneWidget((left ? (top ? factory_.LeftBottomPane() : factory_.LeftTopPane())
                                         : (top ? factory_.RightBottomPane() : factory_.RightTopPane()))
                                       .get());
    if (!other || !other->isVisible()) {
        // The only visible pane of its column: the upper or lower half of it.
        return top ? QRect(columnRect.x(), columnRect.y(), columnRect.width(), columnRect.height() / 2)
                   : QRect(columnRect.x(), columnRect.y() + columnRect.height() / 2, columnRect.width(),
                           columnRect.height() - columnRect.height() / 2);
    }
    return QRect(tabs->mapTo(this, QPoint()), tabs->size());
}

void DockHost::beginTabDrag(const std::string& panelId, const QPoint& hostPos) {
    draggingPanel_ = panelId;
    emit panelDragStarted(Text(panelId), hostPos);
    moveTabDrag(hostPos);
}

void DockHost::moveTabDrag(const QPoint& hostPos) {
    if (draggingPanel_.empty()) return;
    const QString zone = zoneAt(hostPos);
    const QRect preview = zone.isEmpty() || zone == QStringLiteral("Floating") ? QRect() : zoneRect(zone);
    if (preview.isValid()) {
        dropPreview_->setGeometry(preview);
        dropPreview_->show();
        dropPreview_->raise();
    } else {
        dropPreview_->hide();
    }
    emit panelDragMoved(hostPos, zone, preview);
}

void DockHost::endTabDrag(const QPoint& hostPos, bool commit) {
    if (draggingPanel_.empty()) return;
    const QString panel = Text(draggingPanel_);
    draggingPanel_.clear();
    dropPreview_->hide();
    emit panelDragFinished(panel, commit ? zoneAt(hostPos) : QString(), commit);
}

}  // namespace zamo
