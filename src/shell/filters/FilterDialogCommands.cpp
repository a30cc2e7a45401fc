#include "shell/filters/FilterDialogCommands.h"

#include <memory>
#include <string>

#include "shell/filters/FiltersViewModel.h"
#include "shell/main/MainViewModel.h"

namespace zamo {

bool FilterDialogCommands::CanExecute(std::string_view) const { return true; }

Task<> FilterDialogCommands::Execute(std::string_view, CommandParameter) {
    editor_.SetStatus(std::string(FeatureUnavailableText(CommandFeature::FilterDialogs)));
    co_return;
}

void FilterDialogCommands::Install(MainViewModel& viewModel) {
    viewModel.InstallFeature(CommandFeature::FilterDialogs,
                             std::make_shared<FilterDialogCommands>(viewModel.FiltersFeature(), viewModel));
}

}  // namespace zamo
