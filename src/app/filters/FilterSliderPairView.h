#pragma once

#include <array>
#include <memory>

#include "app/mvvm/EditorDialogView.h"
#include "core/Event.h"

class QLabel;

namespace zamo {

class DoubleSlider;
class FilterBlockedBanner;
class FilterParametersDialogViewModel;

// A filter dialog of two continuous sliders over the first two parameters of
// its filter row, each with a readout, the live preview switch, the notice
// of a locked layer and Reset, Cancel and Apply. The filter road previews the values
// on the canvas (debounced) and applies them once the dialog is confirmed.
class FilterSliderPairView : public EditorDialogView {
    Q_OBJECT
public:
    struct SliderSpec {
        const char* Name;
        const char* LabelKey;
        const char* ReadoutName;
        double Minimum, Maximum;
    };
    struct Spec {
        const char* ViewName;
        const char* TitleKey;
        std::array<SliderSpec, 2> Sliders;
        // Readout decimals; 0 shows the whole number the parameter takes.
        int Decimals;
    };

    ~FilterSliderPairView() override;

protected:
    FilterSliderPairView(const Spec& spec, std::shared_ptr<FilterParametersDialogViewModel> model, QWidget* parent);
    bool CancelOnEscape() override;

private:
    void UpdateReadouts();

    const Spec& spec_;
    std::shared_ptr<FilterParametersDialogViewModel> model_;
    std::array<DoubleSlider*, 2> sliders_{};
    std::array<QLabel*, 2> readouts_{};
    FilterBlockedBanner* banner_ = nullptr;
    // The slider being moved keeps its handle where the user left it.
    bool fromSlider_ = false;
    ScopedSubscription valueChanged_;
    ScopedSubscription errorChanged_;
    ScopedSubscription languageChanged_;
};

// Filter > Stylize > Oil Paint: radius 1 to 30 px and 2 to 255 intensity
// levels, whole numbers (halves to the even neighbour).
class OilPaintView final : public FilterSliderPairView {
    Q_OBJECT
public:
    explicit OilPaintView(std::shared_ptr<FilterParametersDialogViewModel> model, QWidget* parent = nullptr);
    static const Spec Layout;
};

// Filter > Sharpen > Unsharp Mask: radius 0.1 to 25 px and amount 0 to 5,
// read out with one decimal in the interface language's culture.
class UnsharpMaskView final : public FilterSliderPairView {
    Q_OBJECT
public:
    explicit UnsharpMaskView(std::shared_ptr<FilterParametersDialogViewModel> model, QWidget* parent = nullptr);
    static const Spec Layout;
};

}  // namespace zamo
