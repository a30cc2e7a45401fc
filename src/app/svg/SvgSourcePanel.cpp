/*
 * Builds a panel that shows the markup of an open SVG edit in a plain-text editor, and a second
 * read-only editor for the last copied markup when no edit is available. Typed text goes from the
 * editor to source_, and changes in the view model come back through syncEditorText; the syncing_
 * flag and text comparisons stop the two directions from echoing each other. Search and locate
 * move the editor's cursor to a match or to a position the view model names. The highlighter
 * colours one line at a time and carries open comments and CDATA sections to the next line through
 * block states.
 */
#include "app/svg/SvgSourcePanel.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/main/ChromeWidgets.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/PanelControls.h"
#include "core/Unicode.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/IBindingSource.h"
#include "shell/svg/SvgSourceViewModel.h"

namespace zamo {

namespace {

// Qt stores one such number with each text block, and uses -1 for a block that has no state yet,
// so these values must stay at zero or above.
enum BlockState { Plain = 0, InComment = 1, InCdata = 2 };

QTextCharFormat Format(const QColor& color, bool bold = false, bool italic = false) {
    QTextCharFormat format;
    format.setForeground(color);
    if (bold) format.setFontWeight(QFont::DemiBold);
    format.setFontItalic(italic);
    return format;
}

// The language callback keeps the textKey pointer, not a copy of the text, so the key must outlive
// the button. The string literals passed in this file do.
QPushButton* Button(QWidget* parent, const char* textKey, const char* tipKey, const char* objectName) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    Binding::FollowLanguage(button, [button, textKey] { button->setText(Binding::Localised(textKey)); });
    Chrome::BindTip(button, tipKey);
    return button;
}

// Plain text format keeps the label from rendering tags when a message quotes markup.
QLabel* SmallLabel(QWidget* parent, const char* objectName) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(10);
    label->setFont(font);
    return label;
}

}  // namespace

SvgMarkupHighlighter::SvgMarkupHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

// Runs several passes over one line. A later setFormat replaces an earlier one on the same
// characters, so the order of the passes decides which colour wins. When the state left on a line
// changes, Qt highlights the next line again, which is how opening a comment recolours the lines
// below it.
void SvgMarkupHighlighter::highlightBlock(const QString& text) {
    static const QTextCharFormat tag = Format(QColor(0x2B, 0x6C, 0xB0), true);
    static const QTextCharFormat attribute = Format(QColor(0x9A, 0x4D, 0x00));
    static const QTextCharFormat value = Format(QColor(0x1F, 0x7A, 0x3A));
    static const QTextCharFormat comment = Format(QColor(0x80, 0x80, 0x80), false, true);
    static const QTextCharFormat entity = Format(QColor(0x8E, 0x24, 0xAA));
    static const QRegularExpression tags(QStringLiteral("</?[A-Za-z_][\\w:.-]*|/?>|<\\?|\\?>"));
    // Capture 1 is the name and capture 2 the value with its quotes. Both quotes must be on the
    // same line, so a value that wraps to the next line is not coloured as one.
    static const QRegularExpression attributes(QStringLiteral("([A-Za-z_][\\w:.-]*)\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
    static const QRegularExpression entities(QStringLiteral("&[#\\w]+;"));

    // Comments and CDATA may run over several lines.
    int start = 0;
    int state = previousBlockState() < 0 ? Plain : previousBlockState();
    // Plain is set first, so only the two places where a section stays open at the end of the line
    // need to set another state.
    setCurrentBlockState(Plain);
    // Colours from the given index through the closer and returns the index just after it, or
    // colours to the end of the line and returns -1 when the closer is not there. For "a --> b"
    // from 0 the closer is at 2, so five characters are coloured and 5 is returned.
    auto spanTo = [&](const QString& closer, const QTextCharFormat& format, int from) {
        const int end = text.indexOf(closer, from);
        if (end < 0) {
            setFormat(from, text.size() - from, format);
            return -1;
        }
        setFormat(from, end + closer.size() - from, format);
        return end + static_cast<int>(closer.size());
    };
    // The line begins inside a section opened further up. Without a closer the whole line belongs
    // to it, so the state is passed on and the other passes are skipped; this also carries the
    // state across empty lines. With a closer, the passes below start after it.
    if (state == InComment || state == InCdata) {
        start = spanTo(state == InComment ? QStringLiteral("-->") : QStringLiteral("]]>"), comment, 0);
        if (start < 0) {
            setCurrentBlockState(state);
            return;
        }
    }
    for (auto it = tags.globalMatch(text, start); it.hasNext();) {
        const auto m = it.next();
        setFormat(m.capturedStart(), m.capturedLength(), tag);
    }
    for (auto it = attributes.globalMatch(text, start); it.hasNext();) {
        const auto m = it.next();
        setFormat(m.capturedStart(1), m.capturedLength(1), attribute);
        setFormat(m.capturedStart(2), m.capturedLength(2), value);
    }
    // Comes after the attribute pass so that an entity inside a quoted value keeps its own colour.
    for (auto it = entities.globalMatch(text, start); it.hasNext();) {
        const auto m = it.next();
        setFormat(m.capturedStart(), m.capturedLength(), entity);
    }
    // Comes last so that the comment colour covers tags, attributes and entities found inside a
    // comment or CDATA section. In "<a/><!-- b --> c" the comment opens at 4, its closer is at 11,
    // and the search goes on from 14.
    for (int at = start; at < text.size();) {
        const int commentAt = text.indexOf(QStringLiteral("<!--"), at);
        const int cdataAt = text.indexOf(QStringLiteral("<![CDATA["), at);
        if (commentAt < 0 && cdataAt < 0) break;
        // The section that opens first wins, since an opener inside the other kind is only text.
        // With a comment opener at 10 and a CDATA opener at 3, the CDATA section is taken.
        const bool isComment = cdataAt < 0 || (commentAt >= 0 && commentAt < cdataAt);
        const int from = isComment ? commentAt : cdataAt;
        at = spanTo(isComment ? QStringLiteral("-->") : QStringLiteral("]]>"), comment, from);
        if (at < 0) {
            setCurrentBlockState(isComment ? InComment : InCdata);
            break;
        }
    }
}

// Builds the widgets, then connects them to the view model, then sets the starting state. The
// callbacks keep references to both view model arguments, so these must outlive the panel.
SvgSourcePanel::SvgSourcePanel(IBindingSource& viewModel, SvgSourceViewModel& source, QWidget* parent)
    : QWidget(parent), source_(source) {
    setObjectName(QStringLiteral("SvgSourcePanel"));
    const panel::ScrollingColumn frame = panel::AddScrollingColumn(this);
    QScrollArea* scroll = frame.Scroll;
    QWidget* content = frame.Content;
    QVBoxLayout* column = frame.Column;
    QLabel* heading = Chrome::KeyLabel(content, "Ui.Source");
    QFont headingFont = heading->font();
    headingFont.setPixelSize(10);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    column->addWidget(heading);

    auto* body = new QWidget(content);
    body->setObjectName(QStringLiteral("SvgSourceBody"));
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(3);
    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(4);
    auto* search = new QLineEdit(body);
    search->setObjectName(QStringLiteral("SvgSourceSearchBox"));
    Binding::FollowLanguage(search, [search] { search->setPlaceholderText(Binding::Localised("Ui.SearchSource")); });
    // textEdited fires for typing but not for setText, so a search text written by the view model
    // does not move the editor's selection. The query is stored first because
    // selectFirstSearchMatch reads it back from source_.
    connect(search, &QLineEdit::textEdited, this, [this](const QString& text) {
        source_.SetSvgSourceSearch(text.toStdString());
        selectFirstSearchMatch();
    });
    searchRow->addWidget(search, 1);
    QLabel* summary = SmallLabel(body, "SvgSourceSearchSummary");
    summary->setWordWrap(false);
    Chrome::BindText(summary, viewModel, "SvgSourceSearchSummary");
    searchRow->addWidget(summary);
    rows->addLayout(searchRow);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(4);
    auto* edit = Button(body, "Ui.Edit", "Ui.SwitchBetweenReadOnlyFormattedSourceAndAnEditabl", "SvgSourceEditToggle");
    edit->setCheckable(true);
    // The toggle only switches the editor; the text stays as it is.
    connect(edit, &QPushButton::toggled, this, [this](bool on) { source_.SetSvgSourceEditing(on); });
    actions->addWidget(edit);
    auto* locate =
        Button(body, "Ui.LocateNode", "Ui.ScrollToAndSelectTheObjectSelectedInTheSVGObject", "SvgSourceLocateNode");
    Binding::BindCommand(locate, viewModel, "LocateSvgSourceNodeCommand", {}, "SvgCanLocateSelectedNode");
    actions->addWidget(locate);
    actions->addStretch(1);
    rows->addLayout(actions);

    editor_ = new QPlainTextEdit(body);
    editor_->setObjectName(QStringLiteral("SvgSourceText"));
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor_->setMinimumHeight(200);
    editor_->setTabChangesFocus(false);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    editor_->setFont(mono);
    // A tab is as wide as two spaces of the editor's font; with a 7 pixel space it is 14 pixels.
    editor_->setTabStopDistance(QFontMetricsF(mono).horizontalAdvance(QLatin1Char(' ')) * 2);
    Chrome::BindTip(editor_, "Ui.ReadOnlyFormattedMarkupUntilEditApplyParsesItWit");
    // The document is the highlighter's parent and deletes it, so no pointer is kept.
    new SvgMarkupHighlighter(editor_->document());
    // The signal can also come from a formatting change, so the text is compared before it is
    // stored. While syncing_ is set the text came from the view model and must not be sent back.
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        if (syncing_) return;
        const std::string text = editor_->toPlainText().toStdString();
        if (text != source_.SvgSourceText()) source_.SetSvgSourceText(text);
    });
    rows->addWidget(editor_, 1);

    auto* applyRow = new QHBoxLayout;
    applyRow->setSpacing(4);
    auto* apply =
        Button(body, "Ui.Apply", "Ui.ParseTheEditedMarkupPreviewItOnTheCanvasAndKeepI", "SvgApplyApplySvgSource");
    Binding::BindCommand(apply, viewModel, "ApplySvgSourceCommand", {}, "SvgSourceEditing");
    applyRow->addWidget(apply);
    auto* reset =
        Button(body, "Ui.Reset", "Ui.DiscardTheEditorTextAndReloadTheCurrentlySelecte", "SvgResetResetSvgSource");
    Binding::BindCommand(reset, viewModel, "ResetSvgSourceCommand");
    applyRow->addWidget(reset);
    applyRow->addStretch(1);
    rows->addLayout(applyRow);
    QLabel* diagnostics = SmallLabel(body, "SvgSourceDiagnostics");
    Binding::Follow(diagnostics, viewModel, "SvgSourceDiagnostics", [this, diagnostics] {
        diagnostics->setText(QString::fromStdString(I18n::Text(source_.SvgSourceDiagnostics())));
    });
    rows->addWidget(diagnostics);
    column->addWidget(body, 1);

    // Outside an SVG edit the panel shows the last markup Copy as SVG built,
    // read-only, so a copy without a clipboard is not lost.
    auto* copied = new QWidget(content);
    copied->setObjectName(QStringLiteral("SvgCopiedSource"));
    auto* copiedRows = new QVBoxLayout(copied);
    copiedRows->setContentsMargins(0, 0, 0, 0);
    copiedRows->setSpacing(3);
    QLabel* copiedHeading = Chrome::KeyLabel(copied, "Ui.LastCopiedSVG");
    copiedHeading->setFont(headingFont);
    copiedRows->addWidget(copiedHeading);
    copied_ = new QPlainTextEdit(copied);
    copied_->setObjectName(QStringLiteral("SvgCopiedSourceText"));
    copied_->setLineWrapMode(QPlainTextEdit::NoWrap);
    copied_->setReadOnly(true);
    copied_->setMinimumHeight(200);
    copied_->setFont(mono);
    new SvgMarkupHighlighter(copied_->document());
    copiedRows->addWidget(copied_, 1);
    column->addWidget(copied, 1);
    // Runs when either the copied text or the availability of an edit changes, as visibility
    // depends on both. The text is replaced only when it differs, because setPlainText would drop
    // the reader's selection and scroll position.
    auto showCopied = [&viewModel, copied, this] {
        const QString text = QString::fromStdString(Binding::ReadText(viewModel, "SvgClipboardText"));
        if (copied_->toPlainText() != text) copied_->setPlainText(text);
        copied->setVisible(!text.isEmpty() && !Binding::ReadFlag(viewModel, "SvgSourceAvailable", false));
    };
    Binding::Follow(copied, viewModel, "SvgClipboardText", showCopied);
    Binding::Follow(copied, viewModel, "SvgSourceAvailable", showCopied);
    scroll->setWidget(content);

    Chrome::BindVisible(heading, viewModel, "SvgSourceAvailable");
    Chrome::BindVisible(body, viewModel, "SvgSourceAvailable");
    Binding::Follow(editor_, viewModel, "SvgSourceText", [this] { syncEditorText(); });
    // Brings the editor's read-only state and the toggle in line with the view model. The blocker
    // keeps setChecked from firing toggled and writing the same flag back.
    Binding::Follow(editor_, viewModel, "SvgSourceEditing", [this, edit] {
        editor_->setReadOnly(!source_.SvgSourceEditing());
        if (edit->isChecked() != source_.SvgSourceEditing()) {
            const QSignalBlocker quiet(edit);
            edit->setChecked(source_.SvgSourceEditing());
        }
    });
    // The comparison matters while the user types: setText puts the caret at the end, so writing
    // an equal text back would make it jump out of the middle of a word.
    Binding::Follow(search, viewModel, "SvgSourceSearch", [this, search] {
        const QString wanted = QString::fromStdString(source_.SvgSourceSearch());
        if (search->text() != wanted) search->setText(wanted);
    });
    // The view model calls this when it wants a position shown. The callback holds this panel, so
    // the destructor has to clear it.
    source_.SvgSourceLocateRequested = [this](int64_t offset, int32_t line) { locateInEditor(offset, line); };
    editor_->setReadOnly(!source_.SvgSourceEditing());
    edit->setChecked(source_.SvgSourceEditing());
    syncEditorText();
}

// Clears the callback that captured this panel, so source_ must still be alive here.
SvgSourcePanel::~SvgSourcePanel() { source_.SvgSourceLocateRequested = nullptr; }

// Does nothing when the texts agree, which is the usual case after typing; setPlainText would
// otherwise reset the caret and the undo history. The flag covers the textChanged signal that
// setPlainText sends at once. Without it, text whose line ends the editor had normalised from CRLF
// to LF would be stored as if the user had typed it.
void SvgSourcePanel::syncEditorText() {
    const QString wanted = QString::fromStdString(source_.SvgSourceText());
    if (editor_->toPlainText() == wanted) return;
    syncing_ = true;
    editor_->setPlainText(wanted);
    syncing_ = false;
}

// Searches from the start of the document each time, so a longer query selects the first match
// again and not the next one. Case is ignored, as find does by default. With no match the cursor
// stays where it was, and the focus stays in the search box.
void SvgSourcePanel::selectFirstSearchMatch() {
    const QString query = QString::fromStdString(source_.SvgSourceSearch()).trimmed();
    if (query.isEmpty() || editor_->document()->isEmpty()) return;
    const QTextCursor found = editor_->document()->find(query, 0);
    if (found.isNull()) return;
    editor_->setTextCursor(found);
    editor_->ensureCursorVisible();
}

// Prefers the byte offset and falls back to the line when the offset is negative or past the end
// of the text. An offset equal to the text's size is valid and puts the caret at the end.
void SvgSourcePanel::locateInEditor(int64_t offset, int32_t line) {
    // The view model counts bytes of UTF-8; the editor counts UTF-16 units.
    const std::string& text = source_.SvgSourceText();
    if (offset >= 0 && static_cast<size_t>(offset) <= text.size()) {
        QTextCursor cursor(editor_->document());
        // An "é" takes two bytes in UTF-8 but one UTF-16 unit, so in "é<" the bracket at byte 2 is
        // at editor position 1.
        cursor.setPosition(static_cast<int>(Utf8ToUtf16Index(text, static_cast<size_t>(offset))));
        editor_->setTextCursor(cursor);
    } else if (const QTextBlock block = editor_->document()->findBlockByNumber(line - 1); block.isValid()) {
        editor_->setTextCursor(QTextCursor(block));
    }
    editor_->centerCursor();
    editor_->setFocus(Qt::OtherFocusReason);
}

}  // namespace zamo
