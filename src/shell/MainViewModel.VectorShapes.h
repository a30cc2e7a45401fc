#pragma once

// The vector shape selected on the canvas, as the rest of the view model sees
// it, and the commands that act on that one shape
// (MainViewModel.VectorShapes.cpp; copy, cut and paste of it live with the
// clipboard).

#define ZAMO_MAIN_VIEW_MODEL_VECTOR_SHAPES_PROPERTIES(P)                      \
    /* The selected shape's index in the active vector layer; -1 for none. */ \
    P(int32_t, SelectedVectorShapeRowIndex, -1, NoHook, NoAction)

#define ZAMO_MAIN_VIEW_MODEL_VECTOR_SHAPES_COMMANDS(C)                                                 \
    C(RelayCommand<int32_t>, VectorShapeSelectionChangedCommand, VectorShapeSelectionChanged, nullptr) \
    C(RelayCommand<>, DuplicateWithOffsetCommand, DuplicateWithOffset, nullptr)                        \
    C(RelayCommand<>, DefineCustomShapeCommand, DefineCustomShape, nullptr)

#define ZAMO_MAIN_VIEW_MODEL_VECTOR_SHAPES_MEMBERS                         \
public:                                                                    \
    static constexpr float DuplicateWithOffsetPixels = 16;                 \
    /* The canvas (or a command) selected the shape at the index of the    \
       active layer, -1 for none; the selection belongs to that layer. */  \
    void VectorShapeSelectionChanged(const int32_t& index);                \
    /* A copy of the selected shape 16 pixels right and down, named        \
       "<name> copy", selected; one undo entry. */                         \
    void DuplicateWithOffset();                                            \
    /* The selected shape's outline (an SVG shape's own markup) becomes a  \
       custom shape template named like the shape, stored with the user's  \
       templates and chosen for the custom-shape tool. */                  \
    void DefineCustomShape();                                              \
    /* The selected shape of the active document's active vector layer, or \
       none when no shape is selected there. */                            \
    const VectorShape* SelectedVectorShape() const;                        \
                                                                           \
private:                                                                   \
    /* Selects the active layer's last shape (the one just added). */      \
    void SelectLastVectorShape(const EngineService& engine);               \
    uint64_t selectedVectorShapeLayerId_ = 0;                              \
    const EngineService* selectedVectorShapeEngine_ = nullptr;
