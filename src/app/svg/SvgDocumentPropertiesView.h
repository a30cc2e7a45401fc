#pragma once

#include <memory>
#include <optional>

#include "app/mvvm/EditorDialogView.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace zamo {

class SvgDocumentPropertiesDialogModel;
struct SvgDocumentPropertiesApply;

// The canvas as an SVG author sees it: its size in px, mm or in with the
// anchor the content keeps, the backdrop and the grid; Cancel and Apply.
class SvgDocumentPropertiesView final : public EditorDialogView {
    Q_OBJECT
public:
    static constexpr int PreferredWidth = 460;
    static constexpr int PreferredHeight = 420;

    explicit SvgDocumentPropertiesView(std::shared_ptr<SvgDocumentPropertiesDialogModel> model,
                                       QWidget* parent = nullptr);
    ~SvgDocumentPropertiesView() override;

    // What Apply gave; none after Cancel or a refused Apply.
    const std::optional<SvgDocumentPropertiesApply>& Result() const;

private:
    void ShowSizes();
    void Apply();

    std::shared_ptr<SvgDocumentPropertiesDialogModel> model_;
    std::unique_ptr<std::optional<SvgDocumentPropertiesApply>> result_;
    QLineEdit *width_ = nullptr, *height_ = nullptr, *spacing_ = nullptr;
    QLabel *widthUnit_ = nullptr, *heightUnit_ = nullptr, *validation_ = nullptr;
    QComboBox *unit_ = nullptr, *anchorX_ = nullptr, *anchorY_ = nullptr, *backdrop_ = nullptr;
    QCheckBox* grid_ = nullptr;
};

}  // namespace zamo
