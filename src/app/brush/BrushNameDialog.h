#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "shell/brush/BrushDialogHost.h"
#include "shell/brush/BrushNameDialogModel.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zamo {

class BrushCardsViewModel;
class IBindingSource;
class IEditorDialogHost;

// The brush name prompt: the name box (prefilled and selected), the error
// line and Cancel and OK. OK closes only with a valid name; Escape cancels.
class BrushNameDialogView : public QWidget {
    Q_OBJECT
public:
    explicit BrushNameDialogView(std::shared_ptr<BrushNameDialogModel> model, QWidget* parent = nullptr);

    BrushNameDialogModel& model() const { return *model_; }
    QLineEdit* nameBox() const { return nameBox_; }
    QLabel* errorText() const { return errorText_; }

signals:
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onOk();
    void onCancel();

    std::shared_ptr<BrushNameDialogModel> model_;
    QLineEdit* nameBox_ = nullptr;
    QLabel* errorText_ = nullptr;
    QPushButton* okButton_ = nullptr;
};

// The brush library's prompts shown as editor dialogs ("Save Brush",
// 360 x 200, fixed, modal) through the window's dialog host. Installs itself
// on the brush cards and removes itself when destroyed. The dynamics editor
// binds the editor's names.
class QtBrushDialogHost final : public QObject, public IBrushDialogHost {
    Q_OBJECT
public:
    QtBrushDialogHost(BrushCardsViewModel& brushes, IBindingSource& names, IEditorDialogHost& host, QObject* parent);
    ~QtBrushDialogHost() override;

    Task<bool> AskBrushName(std::shared_ptr<BrushNameDialogModel> model) override;
    // "Delete Brush", Yes and No, 420 x 150, modal.
    Task<bool> ConfirmDeleteBrush(std::string name) override;
    // "Brush Tip & Dynamics Editor", 520 x 420, fixed, not modal.
    Task<> ShowBrushDynamics(BrushDynamicsViewModel& dynamics) override;

private:
    BrushCardsViewModel& brushes_;
    IBindingSource& names_;
    IEditorDialogHost& host_;
};

}  // namespace zamo
