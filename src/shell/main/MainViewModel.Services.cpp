#include "shell/main/MainViewModel.h"
#include "shell/main/MainViewModelServices.h"

namespace zamo {

bool MainViewModelServices::IsAiBusy() const { return root_.IsAiBusy(); }

std::stop_token MainViewModelServices::BeginAiBusy(std::string_view label, bool cancellable) {
    return root_.BeginAiBusy(label, cancellable);
}

void MainViewModelServices::EndAiBusy() { root_.EndAiBusy(); }

void MainViewModelServices::SetServerError(std::optional<std::string> message) {
    root_.SetLastServerErrorMessage(std::move(message));
}

bool MainViewModelServices::IsFileOperationBusy() const { return root_.IsFileOperationBusy(); }

void MainViewModelServices::SetFileOperationBusy(bool busy) { root_.SetIsFileOperationBusy(busy); }

int32_t MainViewModelServices::AutoSaveMinutes() const { return root_.AutoSaveMinutes(); }

bool MainViewModelServices::CanSaveNativeDocument() const { return root_.CanSaveNativeDocument(); }

double MainViewModelServices::ExportSelectionScalePercent() const { return root_.ExportSelectionScalePercent(); }

double MainViewModelServices::ExportSelectionDpi() const { return root_.ExportSelectionDpi(); }

SvgExportProfile MainViewModelServices::ExportProfile() const { return root_.ResolveSvgExportProfile(); }

void MainViewModelServices::SavedTitleChanged() { root_.OnSavedTitleChanged(); }

void MainViewModelServices::InstallFileHost(IFileCommandHost* host) { root_.SetFileCommandHost(host); }

void MainViewModelServices::ApplyPreferenceRecord(const AppPreferencesData& record) {
    root_.ApplyPreferenceRecord(record);
}

}  // namespace zamo
