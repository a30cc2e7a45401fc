#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace zamo {

// Colours a script as it is typed: comments, command words, numbers,
// colours, variables and the braces of repeat blocks.
class ScriptSyntaxHighlighter final : public QSyntaxHighlighter {
public:
    explicit ScriptSyntaxHighlighter(QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat comment_;
    QTextCharFormat keyword_;
    QTextCharFormat number_;
    QTextCharFormat colour_;
    QTextCharFormat variable_;
    QTextCharFormat brace_;
};

}  // namespace zamo
