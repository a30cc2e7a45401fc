/*
 * Colours a script line by line, taking each line as words split at whitespace. The constructor
 * fixes six formats for a dark or a light background; highlightBlock then gives each word the
 * first case that fits: command word, colour, brace, or else a search for numbers and variables
 * inside it. A line whose first visible character is # is formatted whole as a comment and skips
 * the rest. No state passes between lines, so a line's colours depend on its own text alone.
 */
#include "app/scripting/ScriptSyntaxHighlighter.h"

#include <QRegularExpression>
#include <QSet>

namespace zamo {

namespace {

// The entries must be lower case, because highlightBlock lowers a word before looking it up:
// "Layer" and "LAYER" both match "layer".
const QSet<QString>& Keywords() {
    static const QSet<QString> words{
        "layer",          "vector_layer", "select_layer", "layer_opacity", "blend",  "brush",
        "color",          "size",         "opacity",      "hardness",      "flow",   "pressure",
        "pressure_start", "pressure_end", "scatter_size", "wiggle",        "draw",   "line",
        "rect",           "fill",         "circle",       "triangle",      "bezier", "curve",
        "scatter",        "gradient",     "set",          "var",           "repeat"};
    return words;
}

QTextCharFormat Format(const QColor& colour, bool bold = false, bool italic = false) {
    QTextCharFormat format;
    format.setForeground(colour);
    if (bold) format.setFontWeight(QFont::Bold);
    format.setFontItalic(italic);
    return format;
}

}  // namespace

// The pale colours of the dark set all but vanish on a light theme's
// white editor; the light set is as dark as body text is there.
ScriptSyntaxHighlighter::ScriptSyntaxHighlighter(QTextDocument* document, bool lightBackground)
    : QSyntaxHighlighter(document),
      comment_(Format(lightBackground ? QColor(0x00, 0x80, 0x00) : QColor(0x6A, 0x99, 0x55), false, true)),
      keyword_(Format(lightBackground ? QColor(0x00, 0x00, 0xFF) : QColor(0x56, 0x9C, 0xD6), true)),
      number_(Format(lightBackground ? QColor(0x09, 0x86, 0x58) : QColor(0xB5, 0xCE, 0xA8))),
      colour_(Format(lightBackground ? QColor(0xA3, 0x15, 0x15) : QColor(0xCE, 0x91, 0x78))),
      variable_(Format(lightBackground ? QColor(0xAF, 0x00, 0xDB) : QColor(0xC5, 0x86, 0xC0))),
      brace_(Format(lightBackground ? QColor(0x79, 0x5E, 0x26) : QColor(0xD7, 0xBA, 0x7D), true)) {}

void ScriptSyntaxHighlighter::highlightBlock(const QString& text) {
    const QString trimmed = text.trimmed();
    // A "#" starts a comment only at the start of a line; later it is an
    // argument (a colour or part of a name).
    if (trimmed.startsWith(QLatin1Char('#'))) {
        setFormat(0, static_cast<int>(text.size()), comment_);
        return;
    }
    static const QRegularExpression word(QStringLiteral("\\S+"));
    // The lookbehind skips digits that continue a name, so "800x600" colours 800 but not 600. The
    // second alternative takes numbers without a leading digit, such as ".5".
    static const QRegularExpression number(QStringLiteral("(?<![\\w$\\[])\\d+(\\.\\d+)?|(?<![\\w$])\\.\\d+"));
    // The closing bracket is optional, so "$[i" is coloured while it is still being typed.
    static const QRegularExpression variable(QStringLiteral("\\$(\\[[^\\]]*\\]?|[\\w]*)"));
    bool first = true;
    for (auto match = word.globalMatch(text); match.hasNext();) {
        const auto token = match.next();
        const int start = static_cast<int>(token.capturedStart());
        const QString piece = token.captured();
        // Command words count only as the first word: in "layer brush" the second word is a plain
        // name.
        if (first && Keywords().contains(piece.toLower())) {
            setFormat(start, static_cast<int>(piece.size()), keyword_);
        } else if (piece.startsWith(QLatin1Char('#'))) {
            setFormat(start, static_cast<int>(piece.size()), colour_);
        } else if (piece == QLatin1String("{") || piece == QLatin1String("}")) {
            setFormat(start, 1, brace_);
        } else {
            for (auto n = number.globalMatch(piece); n.hasNext();) {
                const auto m = n.next();
                setFormat(start + static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), number_);
            }
            // Variables come after numbers and overwrite them: in "$[i+1]" the 1 is first
            // formatted as a number, then the whole piece as a variable.
            for (auto v = variable.globalMatch(piece); v.hasNext();) {
                const auto m = v.next();
                setFormat(start + static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), variable_);
            }
        }
        first = false;
    }
}

}  // namespace zamo
