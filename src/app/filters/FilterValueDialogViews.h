#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace zamo {

class LensCorrectionDialogViewModel;
class MatchColorDialogViewModel;
class VectorizeDialogViewModel;
class WaveletDialogViewModel;

// Image > Adjustments > Match Color: the source document, OK and Cancel.
class MatchColorView : public EditorDialogView {
    Q_OBJECT
public:
    explicit MatchColorView(std::shared_ptr<MatchColorDialogViewModel> viewModel, QWidget* parent = nullptr);
    ~MatchColorView() override;
    QComboBox* sourceCombo() const { return source_; }

private:
    std::shared_ptr<MatchColorDialogViewModel> viewModel_;
    QComboBox* source_ = nullptr;
};

// Filter > Wavelet: the scales and strength sliders with their readouts.
class WaveletView : public EditorDialogView {
    Q_OBJECT
public:
    explicit WaveletView(std::shared_ptr<WaveletDialogViewModel> viewModel, QWidget* parent = nullptr);
    ~WaveletView() override;

private:
    std::shared_ptr<WaveletDialogViewModel> viewModel_;
};

// Filter > Vectorize Bitmap: the threshold and tolerance sliders with their
// readouts.
class VectorizeView : public EditorDialogView {
    Q_OBJECT
public:
    explicit VectorizeView(std::shared_ptr<VectorizeDialogViewModel> viewModel, QWidget* parent = nullptr);
    ~VectorizeView() override;

private:
    std::shared_ptr<VectorizeDialogViewModel> viewModel_;
};

// The lens correction dialog: profile, focal length, coefficients and scale,
// the summary, the note that nothing is rendered, and the status line.
class LensCorrectionView : public EditorDialogView {
    Q_OBJECT
public:
    explicit LensCorrectionView(std::shared_ptr<LensCorrectionDialogViewModel> viewModel, QWidget* parent = nullptr);
    ~LensCorrectionView() override;

private:
    std::shared_ptr<LensCorrectionDialogViewModel> viewModel_;
};

}  // namespace zamo
