#pragma once

#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QWidget>

class QLineEdit;

namespace zamo {

class IBindingSource;
class SvgSourceViewModel;

// Colours the parts of XML markup: tags, attribute names, quoted values,
// comments, CDATA sections and entity references.
class SvgMarkupHighlighter final : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit SvgMarkupHighlighter(QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;
};

// The SVG Source dock panel: the open SVG edit's markup in a plain-text
// editor, read-only until Edit; Apply parses the edited text into the scene,
// Reset reloads it. The markup is shown as text only.
class SvgSourcePanel final : public QWidget {
    Q_OBJECT
public:
    SvgSourcePanel(IBindingSource& viewModel, SvgSourceViewModel& source, QWidget* parent = nullptr);
    ~SvgSourcePanel() override;

    QPlainTextEdit* editor() const { return editor_; }
    // The last markup Copy as SVG built, shown while no SVG edit is open.
    QPlainTextEdit* copiedSource() const { return copied_; }

private:
    void syncEditorText();
    void selectFirstSearchMatch();
    void locateInEditor(int64_t offset, int32_t line);

    SvgSourceViewModel& source_;
    QPlainTextEdit* editor_ = nullptr;
    QPlainTextEdit* copied_ = nullptr;
    bool syncing_ = false;
};

}  // namespace zamo
