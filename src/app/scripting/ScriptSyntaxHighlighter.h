#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace zamo {

// Colours a script as it is typed: comments, command words, numbers,
// colours, variables and the braces of repeat blocks, in a set of colours
// that reads on a dark editor or one that reads on a light one.
class ScriptSyntaxHighlighter final : public QSyntaxHighlighter {
public:
    ScriptSyntaxHighlighter(QTextDocument* document, bool lightBackground);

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
