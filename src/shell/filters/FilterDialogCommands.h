#pragma once

#include "shell/menus/CommandFeature.h"

namespace zamo {

class EditorContext;
class FiltersViewModel;
class MainViewModel;

// The filter dialogs' side of the view model's filter dialog commands whose
// dialogs are not built yet: each reports that it is not available yet.
class FilterDialogCommands final : public IFeatureCommands {
public:
    FilterDialogCommands(FiltersViewModel& filters, EditorContext& editor) : filters_(filters), editor_(editor) {}

    bool CanExecute(std::string_view rule) const override;
    Task<> Execute(std::string_view command, CommandParameter parameter) override;

    // Installs the commands into the view model whose filters they act on,
    // and the lens correction dialog into its tool opener.
    static void Install(MainViewModel& viewModel);

private:
    FiltersViewModel& filters_;
    EditorContext& editor_;
};

}  // namespace zamo
