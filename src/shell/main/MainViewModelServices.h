#pragma once

#include "shell/main/IAiBusy.h"
#include "shell/main/IDocumentFileOptions.h"
#include "shell/main/IPreferencesHost.h"

namespace zamo {

class MainViewModel;

// What the editor itself offers its features: the AI busy state and the
// server error, the options of the document files and the preferences, each read from or written to the root's own
// state.
class MainViewModelServices final : public IAiBusy, public IDocumentFileOptions, public IPreferencesHost {
public:
    explicit MainViewModelServices(MainViewModel& root) : root_(root) {}

    bool IsAiBusy() const override;
    std::stop_token BeginAiBusy(std::string_view label, bool cancellable) override;
    void EndAiBusy() override;
    void SetServerError(std::optional<std::string> message) override;

    bool IsFileOperationBusy() const override;
    void SetFileOperationBusy(bool busy) override;
    int32_t AutoSaveMinutes() const override;
    bool CanSaveNativeDocument() const override;
    double ExportSelectionScalePercent() const override;
    double ExportSelectionDpi() const override;
    SvgExportProfile ExportProfile() const override;
    void SavedTitleChanged() override;
    void InstallFileHost(IFileCommandHost* host) override;

    void ApplyPreferenceRecord(const AppPreferencesData& record) override;

private:
    MainViewModel& root_;
};

}  // namespace zamo
