#pragma once

// The commands that act on the one vector shape selected on the canvas
// (MainViewModel.VectorShapes.cpp; copy, cut and paste of it live with the
// clipboard). The selection itself is the shape inspector's.

#define ZAMO_MAIN_VIEW_MODEL_VECTOR_SHAPES_COMMANDS(C)                          \
    C(RelayCommand<>, DuplicateWithOffsetCommand, DuplicateWithOffset, nullptr) \
    C(RelayCommand<>, DefineCustomShapeCommand, DefineCustomShape, nullptr)

#define ZAMO_MAIN_VIEW_MODEL_VECTOR_SHAPES_MEMBERS                              \
public:                                                                         \
    static constexpr float DuplicateWithOffsetPixels = 16;                      \
    /* A copy of the selected shape 16 pixels right and down, named             \
       "<name> copy", selected; one undo entry. */                              \
    void DuplicateWithOffset();                                                 \
    /* The selected shape's outline (an SVG shape's own markup) becomes a       \
       custom shape template named like the shape, stored with the user's       \
       templates and chosen for the custom-shape tool. */                       \
    void DefineCustomShape();                                                   \
    /* The selected shape of the active document's active vector layer, or      \
       none when no shape is selected there. */                                 \
    const VectorShape* SelectedVectorShape() const { return InspectedShape(); } \
                                                                                \
private:                                                                        \
    /* Selects the active layer's last shape (the one just added). */           \
    void SelectLastVectorShape(const EngineService& engine);
