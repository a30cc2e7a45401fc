#pragma once

#include <cstdint>

#include "io/svg/SvgExportProfile.h"

namespace zamo {

class IFileCommandHost;

// What the document files feature uses of the editor's own state (offered by
// the editor): its busy flag, the preferences that shape saving and
// exporting, and the window's title after a save.
class IDocumentFileOptions {
public:
    // The busy flag of document opening ("IsFileOperationBusy").
    virtual bool IsFileOperationBusy() const = 0;
    virtual void SetFileOperationBusy(bool busy) = 0;
    virtual int32_t AutoSaveMinutes() const = 0;
    // Whether this host may write the native layered format.
    virtual bool CanSaveNativeDocument() const = 0;
    // The export panel's selection scale and resolution (0 for none).
    virtual double ExportSelectionScalePercent() const = 0;
    virtual double ExportSelectionDpi() const = 0;
    // The profile SVG is written with.
    virtual SvgExportProfile ExportProfile() const = 0;
    // After a save: the window title and the tab labels name the file.
    virtual void SavedTitleChanged() = 0;
    // The editor's file pickers and prompts (none where the platform has none).
    virtual void InstallFileHost(IFileCommandHost* host) = 0;

protected:
    ~IDocumentFileOptions() = default;
};

}  // namespace zamo
