/*
 * Forwards each request of the services object to the root view model it refers to, or to that
 * model's capabilities, tabs or context, and keeps no state here, so a getter reports the root's
 * value at the moment of the call.
 */
#include "shell/main/MainViewModel.h"
#include "shell/main/MainViewModelServices.h"

namespace zamo {

bool MainViewModelServices::IsFileOperationBusy() const { return root_.IsFileOperationBusy(); }

void MainViewModelServices::SetFileOperationBusy(bool busy) { root_.SetIsFileOperationBusy(busy); }

int32_t MainViewModelServices::AutoSaveMinutes() const { return root_.AutoSaveMinutes(); }

bool MainViewModelServices::CanSaveNativeDocument() const { return root_.Capabilities().CanSaveNativeDocument(); }

double MainViewModelServices::ExportSelectionScalePercent() const { return root_.ExportSelectionScalePercent(); }

double MainViewModelServices::ExportSelectionDpi() const { return root_.ExportSelectionDpi(); }

SvgExportProfile MainViewModelServices::ExportProfile() const { return root_.ResolveSvgExportProfile(); }

// The tabs are told directly; the root itself takes no other part.
void MainViewModelServices::SavedTitleChanged() { root_.Tabs().OnSavedTitleChanged(); }

void MainViewModelServices::InstallFileHost(IFileCommandHost* host) { root_.Context().SetFileCommandHost(host); }

}  // namespace zamo
