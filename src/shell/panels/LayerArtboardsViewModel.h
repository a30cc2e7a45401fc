#pragma once

#include <memory>
#include <string_view>

#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/Task.h"

namespace zamo {

class RemoveArtboardDialogViewModel;

// The artboard commands of the Layer menu.
#define ZAMO_LAYER_ARTBOARDS_COMMANDS(C)                                      \
    C(RelayCommand<>, AddArtboardCommand, AddArtboard, nullptr)               \
    C(RelayCommand<>, RemoveLastArtboardCommand, RemoveLastArtboard, nullptr) \
    C(RelayCommand<>, OpenRemoveArtboardCommand, OpenRemoveArtboard, nullptr)

// The artboards of the active document, each change one history step: a new
// one covering the canvas; the last one removed (its layers go to the
// default); the removal dialog, for a document with artboards of its own.
class LayerArtboardsViewModel final : public FeatureViewModel {
public:
    explicit LayerArtboardsViewModel(EditorContext& context);

    ZAMO_COMMAND_PROPERTIES(ZAMO_LAYER_ARTBOARDS_COMMANDS, LayerArtboardsViewModel)

public:
    void Register(BindingRegistry& registry) override;

    void AddArtboard();
    void RemoveLastArtboard();
    void OpenRemoveArtboard();

private:
    void ReportArtboards(std::string_view key);
    Task<> ShowRemoveArtboardDialog(std::shared_ptr<RemoveArtboardDialogViewModel> model);
};

}  // namespace zamo
