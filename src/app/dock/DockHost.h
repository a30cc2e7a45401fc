#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QWidget>

#include "core/Event.h"
#include "shell/dock/ZamoDockFactory.h"

class QRubberBand;

namespace zamo {

class DockTabBar;

// Shows the dock model of a ZamoDockFactory as splitters and tab widgets:
// the main row (left column | documents | right column) is a horizontal
// splitter with 4 px handles, each column a vertical splitter of two tab
// panes. The host follows the model's changes, reports its width, writes
// splitter drags back as proportions, and reports tab drags and closes as
// signals; it never moves a panel by itself, so every move goes through the
// view model that owns the zones.
class DockHost : public QWidget {
    Q_OBJECT
public:
    using PanelWidgetProvider = std::function<QWidget*(const PanelTool& panel)>;
    using DocumentWidgetProvider = std::function<QWidget*(DocumentDockable& document)>;

    static constexpr int HandleWidth = 4;

    // The factory's layout must have been created. Without providers, panels
    // show a placeholder and documents an empty widget.
    DockHost(ZamoDockFactory& factory, PanelWidgetProvider panels = {}, DocumentWidgetProvider documents = {},
             QWidget* parent = nullptr);
    ~DockHost() override;

    // Stops following the model and releases the panes' widgets; run before
    // the factory detaches its layout.
    void detach();

    QSplitter* mainSplitter() const { return mainSplitter_; }
    QSplitter* columnSplitter(bool left) const { return left ? leftColumn_ : rightColumn_; }
    QTabWidget* paneWidget(const ToolDock* pane) const;
    QTabWidget* documentsWidget() const { return documents_; }
    // The panel's widget (created on first use), wherever it is shown.
    QWidget* panelWidget(const std::string& panelId);
    // A new widget of the panel, apart from the one the dock shows; the
    // caller owns it.
    QWidget* createPanelWidget(const std::string& panelId, QWidget* parent);

    // While on, a panel on a tab that is not shown is built when its tab is
    // first shown, when panelWidget asks for it, or after the host has first
    // painted (one panel per turn of the event loop), so that the first frame
    // does not wait for panels nobody sees yet. The application turns it on
    // before its window is built.
    static void SetDeferHiddenPanels(bool defer);
    // Builds every panel that still waits.
    void realizeDeferredPanels();
    // While held, the waiting panels are not built after a paint (a start
    // whose document is still being decoded: panels built before it arrives
    // would all follow it again); released, they are built as after a paint.
    void holdDeferredPanels(bool hold);
    // The zone a tab dropped at this point of the host goes to: the pane
    // under it, the edge strip of a collapsed column, or "" over the
    // documents; "Floating" outside the host.
    QString zoneAt(const QPoint& hostPos) const;
    // The rectangle (host coordinates) a drop into the zone would fill.
    QRect zoneRect(const QString& zone) const;

signals:
    void panelDragStarted(const QString& panelId, const QPoint& hostPos);
    void panelDragMoved(const QPoint& hostPos, const QString& zone, const QRect& preview);
    void panelDragFinished(const QString& panelId, const QString& zone, bool commit);
    void panelCloseRequested(const QString& panelId);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class DockTabBar;

    QTabWidget* makePane(ToolDock* pane);
    void follow(Dockable& dockable, std::function<void(std::string_view)> onChange);
    void syncPane(ToolDock* pane);
    // The page a tab of the panel shows: the panel, or an empty stand-in
    // while it waits.
    QWidget* pageFor(const std::string& panelId, bool shown);
    void replaceDeferredPage(const std::string& panelId, QWidget* panel);
    void realizeNextDeferred();
    void queueDeferredRealization();
    void syncDocuments();
    void syncColumn(ProportionalDock* column, QSplitter* splitter, ToolDock* top, ToolDock* bottom);
    void applyMainSizes();
    void onMainSplitterMoved();
    void onColumnSplitterMoved(bool left);
    void watchHandles(QSplitter* splitter);
    void beginTabDrag(const std::string& panelId, const QPoint& hostPos);
    void moveTabDrag(const QPoint& hostPos);
    void endTabDrag(const QPoint& hostPos, bool commit);

    ZamoDockFactory& factory_;
    PanelWidgetProvider panelProvider_;
    DocumentWidgetProvider documentProvider_;
    QSplitter* mainSplitter_ = nullptr;
    QSplitter* leftColumn_ = nullptr;
    QSplitter* rightColumn_ = nullptr;
    QTabWidget* documents_ = nullptr;
    std::map<const ToolDock*, QTabWidget*> panes_;
    std::map<std::string, QPointer<QWidget>> panelWidgets_;
    // Stand-in pages of panels not built yet.
    std::map<std::string, QPointer<QWidget>> deferredPages_;
    bool realizeQueued_ = false;
    bool realizeHeld_ = false;
    std::map<const Dockable*, QPointer<QWidget>> documentWidgets_;
    // Each document tab's label follows its title (the unsaved marker comes and goes).
    std::map<const Dockable*, ScopedSubscription> documentTitles_;
    std::vector<ScopedSubscription> subscriptions_;
    QRubberBand* dropPreview_ = nullptr;
    std::string draggingPanel_;
    bool syncing_ = false;
    bool detached_ = false;
};

}  // namespace zamo
