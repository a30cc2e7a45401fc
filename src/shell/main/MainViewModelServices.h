#pragma once

#include "shell/main/IDocumentFileOptions.h"

namespace zamo {

class MainViewModel;

// What the editor itself offers its features: the options of the document
// files, each read from or written to the root's own state.
class MainViewModelServices final : public IDocumentFileOptions {
public:
    explicit MainViewModelServices(MainViewModel& root) : root_(root) {}

    bool IsFileOperationBusy() const override;
    void SetFileOperationBusy(bool busy) override;
    int32_t AutoSaveMinutes() const override;
    bool CanSaveNativeDocument() const override;
    double ExportSelectionScalePercent() const override;
    double ExportSelectionDpi() const override;
    SvgExportProfile ExportProfile() const override;
    void SavedTitleChanged() override;
    void InstallFileHost(IFileCommandHost* host) override;

private:
    MainViewModel& root_;
};

}  // namespace zamo
