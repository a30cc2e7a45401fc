#pragma once

#include <QObject>

#include "shell/documents/ExternalEditorHost.h"

namespace zamo {

class IEditorDialogHost;
class PlacedGraphicsViewModel;

// The desktop's side of editing a file in another application: the file is
// handed to the desktop's opener (QDesktopServices, never run itself), and
// its saves are followed by a file watcher that waits for the writes to
// settle and follows editors that save by renaming a new file over it. The
// question about a file a document names is an editor dialog of the window.
// Created with the main window as its parent; it installs itself on the
// placed graphics feature and ends its external edits when it goes.
class QtExternalEditorHost final : public QObject, public IExternalEditorHost {
    Q_OBJECT
public:
    // How long a file must stay unwritten before a save counts.
    static constexpr int SettleMilliseconds = 400;

    QtExternalEditorHost(PlacedGraphicsViewModel& placedGraphics, IEditorDialogHost& dialogs, QObject* parent);
    ~QtExternalEditorHost() override;

    bool OpenWithDesktopApplication(const std::string& path) override;
    std::unique_ptr<IFileWatch> WatchFile(const std::string& path, std::function<void()> changed) override;
    Task<bool> ConfirmOpenLinkedFile(std::string path) override;

private:
    PlacedGraphicsViewModel& placedGraphics_;
    IEditorDialogHost* dialogs_;
};

}  // namespace zamo
