#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/mvvm/EditorDialogView.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QStackedWidget;

namespace zamo {

class PreferencesViewModel;

// Edit > Preferences: six pages (General, Typography, Canvas, AI & Vision,
// Shortcuts, Performance) behind a sidebar of page headers, and a bottom
// bar with Reset layout, the model's status, Close and OK. Every control
// edits the model, which applies and saves the change at once; the model's
// values reach the controls with their signals blocked, so showing the
// dialog writes nothing.
class PreferencesView : public EditorDialogView {
    Q_OBJECT
public:
    explicit PreferencesView(std::shared_ptr<PreferencesViewModel> viewModel, QWidget* parent = nullptr);
    ~PreferencesView() override;

    const std::shared_ptr<PreferencesViewModel>& ViewModel() const { return viewModel_; }
    QListWidget* pageList() const { return pages_; }
    QStackedWidget* pageStack() const { return stack_; }
    QSlider* panelWidthSlider() const { return panelWidth_; }
    QComboBox* fontFamilyBox() const { return fontFamily_; }
    QComboBox* uiFontSizeBox() const { return uiFontSize_; }
    QComboBox* panelFontSizeBox() const { return panelFontSize_; }
    QComboBox* backdropBox() const { return backdrop_; }
    QComboBox* autoSaveBox() const { return autoSave_; }
    // By the model's flag name ("ShowLayerNames", ...).
    QCheckBox* flagBox(const std::string& name) const { return flags_.at(name); }
    // By the model's field name ("OllamaUrl", "GeminiApiKey", ...).
    QLineEdit* aiBox(const std::string& name) const { return aiBoxes_.at(name); }
    QPushButton* themeButton(const std::string& key) const { return themes_.at(key); }

private:
    QWidget* buildGeneralPage();
    QWidget* buildTypographyPage();
    QWidget* buildCanvasPage();
    QWidget* buildAiPage();
    QWidget* buildShortcutsPage();
    QWidget* buildPerformancePage();
    QWidget* buildBottomBar();
    void addPage(const char* headerKey, QWidget* page);
    void styleThemeButton(QPushButton* button, bool selected);

    std::shared_ptr<PreferencesViewModel> viewModel_;
    QListWidget* pages_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QSlider* panelWidth_ = nullptr;
    QComboBox* fontFamily_ = nullptr;
    QComboBox* uiFontSize_ = nullptr;
    QComboBox* panelFontSize_ = nullptr;
    QComboBox* backdrop_ = nullptr;
    QComboBox* autoSave_ = nullptr;
    std::map<std::string, QCheckBox*> flags_;
    std::map<std::string, QLineEdit*> aiBoxes_;
    std::map<std::string, QPushButton*> themes_;
};

}  // namespace zamo
