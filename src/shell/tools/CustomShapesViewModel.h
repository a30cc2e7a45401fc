#pragma once

// The custom shape templates: the built-ins followed by the user's own, kept
// in their store, for the Custom Shape tool's pickers and the shape
// inspector's Define Custom Shape.

#include <memory>
#include <span>

#include "core/Event.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/tools/ICustomShapeLibrary.h"
#include "vector/CustomShapeLibrary.h"

namespace zamo {

class CustomShapeLibraryStorage;

// It offers the templates as ICustomShapeLibrary.
class CustomShapesViewModel final : public FeatureViewModel, public ICustomShapeLibrary {
public:
    explicit CustomShapesViewModel(EditorContext& context);
    ~CustomShapesViewModel() override;

    // The library has no names of its own: its views follow CustomShapesChanged.
    void Register(BindingRegistry&) override {}

    // The built-in shape templates followed by the user's own, as the store
    // loaded them.
    const vector::CustomShapeLibrary& CustomShapes() const { return customShapes_; }
    // Loads the user's templates from the store (none: built-ins only, for
    // the session) and says in the status what a damaged file left out.
    void SetCustomShapeStorage(std::unique_ptr<CustomShapeLibraryStorage> storage);
    // Adds the templates, all or none by the library's rules, and saves them.
    // False, with the reason as the status message, when the library refuses
    // them; a failed save keeps them for the session and says so.
    bool AddCustomShapeTemplates(std::span<const vector::CustomShapeTemplate> templates);
    size_t CustomShapeCount() const override { return customShapes_.Templates().size(); }
    std::optional<vector::CustomShapeTemplate> CustomShapeAt(int32_t index) const override;
    bool KeepCustomShape(const vector::CustomShapeTemplate& shape) override {
        return AddCustomShapeTemplates(std::span(&shape, 1));
    }
    // Raised after CustomShapes changed.
    Event<> CustomShapesChanged;

private:
    void ReportCustomShapeSaveFailure(const std::string& reason);

    vector::CustomShapeLibrary customShapes_;
    std::unique_ptr<CustomShapeLibraryStorage> customShapeStorage_;
};

}  // namespace zamo
