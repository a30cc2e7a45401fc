#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

#define ZAMO_EYEDROPPER_SAMPLE_COMMANDS(C) \
    C(RelayCommand<std::string>, EyedropperSetSampleSizeCommand, EyedropperSetSampleSize, nullptr)

// The eyedropper's sample: the side of the square of pixels it averages, as
// a number, as one of the fixed choices and as the hint that explains it.
class EyedropperSampleViewModel final : public FeatureViewModel {
public:
    explicit EyedropperSampleViewModel(EditorContext& context) : FeatureViewModel(context) {}

    ZAMO_COMMAND_PROPERTIES(ZAMO_EYEDROPPER_SAMPLE_COMMANDS, EyedropperSampleViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // The side of the averaged square: odd, 1 to 31.
    uint32_t EyedropperSampleSize() const { return eyedropperSampleSize_; }
    void SetEyedropperSampleSize(uint32_t size);
    double EyedropperSampleSizeDisplay() const { return eyedropperSampleSize_; }
    void SetEyedropperSampleSizeDisplay(double value);
    static const std::vector<std::string>& EyedropperSampleSizeOptions();
    std::string SelectedEyedropperSampleSizeOption() const;
    void SetSelectedEyedropperSampleSizeOption(const std::optional<std::string>& option);
    std::string EyedropperSampleInfoText() const;
    void EyedropperSetSampleSize(const std::string& size);

private:
    uint32_t eyedropperSampleSize_ = 1;
};

}  // namespace zamo
