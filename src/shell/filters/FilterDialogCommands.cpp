#include "shell/filters/FilterDialogCommands.h"

#include <any>
#include <memory>
#include <string>

#include "shell/filters/FiltersViewModel.h"
#include "shell/main/MainViewModel.h"

namespace zamo {

bool FilterDialogCommands::CanExecute(std::string_view) const { return true; }

Task<> FilterDialogCommands::Execute(std::string_view command, CommandParameter parameter) {
    if (command == "OpenBorderFilterDialogCommand" || command == "OpenDistortFilterDialogCommand") {
        // Named: GCC 12 frees a conditional's temporary inside an awaited call twice.
        std::string filterId;
        if (const auto* id = std::any_cast<std::string>(&parameter.Value())) filterId = *id;
        co_await filters_.ApplyFilterAsync(std::move(filterId));
        co_return;
    }
    editor_.SetStatus(std::string(FeatureUnavailableText(CommandFeature::FilterDialogs)));
}

void FilterDialogCommands::Install(MainViewModel& viewModel) {
    viewModel.InstallFeature(CommandFeature::FilterDialogs,
                             std::make_shared<FilterDialogCommands>(viewModel.FiltersFeature(), viewModel));
}

}  // namespace zamo
