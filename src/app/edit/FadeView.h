#pragma once

#include <memory>

#include <QString>

#include "app/mvvm/EditorDialogView.h"
#include "document/BlendMode.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace zamo {

class DoubleSlider;
class EngineService;

// Blends the result of the document's last fadeable edit back over the
// pixels from before it, with an opacity and a blend mode, previewed live
// on the layer. OK commits one history entry named after the edit; every
// other way out puts the edit's full result back.
class FadeView final : public EditorDialogView {
    Q_OBJECT
public:
    // No engine: the form works, but nothing is previewed or committed.
    explicit FadeView(std::shared_ptr<EngineService> engine, QWidget* parent = nullptr);

    // "Fade", or "Fade" and the faded edit's name.
    const QString& DialogTitle() const { return title_; }
    bool Committed() const { return committed_; }
    // Called by the host once the dialog has closed: unless OK committed the
    // fade, the layer shows the edit's full result again. The pending fade
    // stays, so Fade can be opened again.
    void DropPreview();

signals:
    void Applied();

protected:
    bool CancelOnEscape() override;

private:
    void UpdatePreview();
    void Confirm();
    void Cancel();
    BlendMode SelectedMode() const;
    float Opacity() const;

    std::shared_ptr<EngineService> engine_;
    QString title_;
    DoubleSlider* opacity_ = nullptr;
    QLabel* opacityText_ = nullptr;
    QComboBox* mode_ = nullptr;
    QCheckBox* preview_ = nullptr;
    bool committed_ = false;
    bool cancelled_ = false;
};

}  // namespace zamo
