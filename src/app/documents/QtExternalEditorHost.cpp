#include "app/documents/QtExternalEditorHost.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "app/documents/FilePrompts.h"
#include "app/mvvm/CommonPrompts.h"
#include "shell/documents/PlacedGraphicsViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/platform/Trace.h"

namespace zamo {

namespace {

// Follows one file: a change starts (or restarts) the settle timer, and the
// timer's end reports the save. An editor that saves by renaming a new file
// over the old one removes the watched file, so the file and its folder are
// both watched and the file is added again when it is back.
class QtFileWatch final : public QObject {
public:
    QtFileWatch(const QString& path, std::function<void()> changed)
        : path_(path), folder_(QFileInfo(path).absolutePath()), changed_(std::move(changed)) {
        settle_.setSingleShot(true);
        settle_.setInterval(QtExternalEditorHost::SettleMilliseconds);
        connect(&settle_, &QTimer::timeout, this, [this] {
            Rewatch();
            if (!QFileInfo::exists(path_)) return;  // still between the remove and the rename
            // A copy: the report may end the edit and with it this watch.
            const std::function<void()> changed = changed_;
            try {
                changed();
            } catch (const std::exception& error) {
                Trace::Write(std::string("External edit: ") + error.what());
            }
        });
        connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { settle_.start(); });
        connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
            if (!watcher_.files().contains(path_) && QFileInfo::exists(path_)) settle_.start();
        });
        watcher_.addPath(folder_);
        Rewatch();
    }

    // No more reports once the owner has let go (the object itself goes
    // later, as its own timer may be reporting right now).
    void Stop() {
        settle_.stop();
        watcher_.disconnect(this);
        changed_ = [] {};
    }

private:
    void Rewatch() {
        if (!watcher_.files().contains(path_) && QFileInfo::exists(path_)) watcher_.addPath(path_);
    }

    QString path_;
    QString folder_;
    std::function<void()> changed_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
};

// The shell's handle on a watch.
class WatchHandle final : public IFileWatch {
public:
    explicit WatchHandle(QtFileWatch* watch) : watch_(watch) {}
    ~WatchHandle() override {
        if (!watch_) return;
        watch_->Stop();
        watch_->deleteLater();
    }

private:
    QPointer<QtFileWatch> watch_;
};

}  // namespace

QtExternalEditorHost::QtExternalEditorHost(PlacedGraphicsViewModel& placedGraphics, IEditorDialogHost& dialogs,
                                           QObject* parent)
    : QObject(parent), placedGraphics_(placedGraphics), dialogs_(&dialogs) {
    placedGraphics_.SetExternalEditorHost(this);
}

QtExternalEditorHost::~QtExternalEditorHost() {
    // The watches are this host's: the edits end with it.
    placedGraphics_.EndPlacedGraphicEdits();
    placedGraphics_.SetExternalEditorHost(nullptr);
}

bool QtExternalEditorHost::OpenWithDesktopApplication(const std::string& path) {
    // A URL of a local file, never a command line: the path is not parsed
    // by a shell and the file is opened, not executed.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

std::unique_ptr<IFileWatch> QtExternalEditorHost::WatchFile(const std::string& path, std::function<void()> changed) {
    return std::make_unique<WatchHandle>(new QtFileWatch(QString::fromStdString(path), std::move(changed)));
}

Task<bool> QtExternalEditorHost::ConfirmOpenLinkedFile(std::string path) {
    const I18nService& i18n = I18nService::Instance();
    QPointer<ConfirmRemoveView> view = new ConfirmRemoveView(
        QString::fromStdString(i18n.GetString("Code.Dialog.OpenLinkedFileQuestion0", std::vector<std::string>{path})));
    co_await ShowEditorDialog(*dialogs_, view, QString::fromStdString(i18n.GetString("Code.Dialog.OpenLinkedFile")),
                              ConfirmRemoveView::PreferredWidth + 80, ConfirmRemoveView::PreferredHeight + 40);
    if (!view) co_return false;
    const bool confirmed = view->Confirmed();
    view->deleteLater();
    co_return confirmed;
}

}  // namespace zamo
