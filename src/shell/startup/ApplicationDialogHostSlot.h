#pragma once

namespace zamo {

class IApplicationDialogHost;

// Where the desktop installs the application's dialogs: the editor shows
// them through the one host set here (none: its commands report that and
// take the safe answer).
class IApplicationDialogHostSlot {
public:
    IApplicationDialogHostSlot() = default;
    IApplicationDialogHostSlot(const IApplicationDialogHostSlot&) = delete;
    IApplicationDialogHostSlot& operator=(const IApplicationDialogHostSlot&) = delete;
    virtual ~IApplicationDialogHostSlot() = default;

    virtual void SetApplicationDialogHost(IApplicationDialogHost* host) = 0;
    virtual IApplicationDialogHost* ApplicationDialogHost() const = 0;
};

}  // namespace zamo
