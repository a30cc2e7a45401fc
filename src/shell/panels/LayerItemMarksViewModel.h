#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/mvvm/ViewModelBase.h"

namespace zamo {

class EngineService;

// The marks beside a layers-panel row's name that the document, not the
// layer's record, tells: whether the layer is linked with others, and what
// an import left out or changed for it, one sentence each.
class LayerItemMarksViewModel : public ViewModelBase {
public:
    explicit LayerItemMarksViewModel(uint64_t layerId) : layerId_(layerId) {}

    bool IsLinked() const { return isLinked_; }
    const std::vector<std::string>& ImportNotes() const { return importNotes_; }
    bool HasImportNotes() const { return !importNotes_.empty(); }
    std::string ImportNotesTooltip() const;

    // Re-read from the document.
    void RefreshLinked(const EngineService& engine);
    void RefreshImportNotes(const EngineService& engine);

private:
    uint64_t layerId_ = 0;
    bool isLinked_ = false;
    std::vector<std::string> importNotes_;
};

}  // namespace zamo
