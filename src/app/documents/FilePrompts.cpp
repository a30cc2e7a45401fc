/*
 * Builds the prompts that stand between the user and a lost, flattened or replaced document. A
 * constructor lays out the whole dialog, and its button handlers store an answer in a member and
 * then call RequestClose. The caller reads that answer from the view once the dialog has closed,
 * so the view carries out nothing itself. The answer members start at the choice that goes ahead
 * with nothing (Cancel, No, declined, Keep), and a close that runs no handler leaves them there.
 * The small helpers at the top supply buttons, formatted texts, theme colours and icons to the
 * views below.
 */
#include "app/documents/FilePrompts.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "app/widgets/ThemeLookup.h"
#include "core/Unicode.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/OptionalText.h"

namespace zamo {

using panel::FollowKey;
using panel::KeyedText;
using panel::SetPixelSize;
using panel::SetTextColor;
using panel::Tr;

namespace {

using dialog::PlainLabel;

QPushButton* Button(QWidget* parent, const char* objectName, const char* key, int minimumWidth) {
    return dialog::KeyedButton(parent, objectName, key, minimumWidth);
}

// GetString takes its arguments as a list, so the single label is wrapped in a list of one before
// the translated text is filled in.
QString Text(const char* key, const std::string& label) {
    return QString::fromStdString(I18nService::Instance().GetString(key, std::vector<std::string>{label}));
}

// The lookup runs on every call and nothing is cached here. StrokedIcon calls it while painting,
// so a repaint picks up whatever colour the theme holds by then.
QColor Token(std::string_view token, const char* fallback) {
    return ThemeLookup::Instance().color(token, QColor(QLatin1String(fallback)));
}

// The stroked outline icons of the prompts, drawn from their path data on
// a 24 × 24 canvas.
class StrokedIcon final : public QWidget {
public:
    StrokedIcon(QPainterPath path, int size, double thickness, QWidget* parent)
        : QWidget(parent), path_(std::move(path)), thickness_(thickness) {
        setFixedSize(size, size);
        // The icon lies on top of the button or box that holds it. Without this attribute the
        // cross would take the clicks meant for the close button beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Maps the 24-unit canvas onto the widget. The pen is scaled along with the path: at 12
        // pixels the factor is 0.5, so a thickness of 1.6 is drawn 0.8 pixels wide, and at 26
        // pixels a thickness of 1.8 comes out at about 1.95.
        painter.scale(width() / 24.0, height() / 24.0);
        painter.setPen(
            QPen(Token("TextSecondaryBrush", "#A0A0A0"), thickness_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path_);
    }

private:
    // Held in canvas units from 0 to 24, not in pixels; a path that leaves that range is clipped
    // at the widget's edge.
    QPainterPath path_;
    // Also in canvas units, so the width on screen depends on the icon's size.
    double thickness_;
};

// A page with a folded corner and two lines of text, running from 4 to 20 across and from 2 to 22
// down. That leaves room at the edges for half the pen's width.
QPainterPath DocumentIconPath() {
    QPainterPath path;
    path.moveTo(14, 2);
    path.lineTo(6, 2);
    // A rounded corner of radius 2. The control points lie about 0.55 of the radius from the ends
    // of the curve, the usual approximation of a quarter circle: 6 - 1.1 gives 4.9, and 4 - 1.1
    // gives 2.9.
    path.cubicTo(4.9, 2, 4, 2.9, 4, 4);
    path.lineTo(4, 20);
    path.cubicTo(4, 21.1, 4.9, 22, 6, 22);
    path.lineTo(18, 22);
    path.cubicTo(19.1, 22, 20, 21.1, 20, 20);
    path.lineTo(20, 8);
    // Closing draws the slanted edge from (20, 8) back to the start at (14, 2), which is the cut
    // corner of the page.
    path.closeSubpath();
    // The fold is a subpath of its own. The move is needed because closing a QPainterPath subpath
    // puts the current point at (0, 0), and a line drawn from there would cross the icon.
    path.moveTo(14, 2);
    path.lineTo(14, 8);
    path.lineTo(20, 8);
    path.moveTo(8, 13);
    path.lineTo(16, 13);
    path.moveTo(8, 17);
    path.lineTo(13, 17);
    return path;
}

QPainterPath CrossPath() {
    // "M 7 7 L 17 17 M 17 7 L 7 17"
    QPainterPath path;
    path.moveTo(7, 7);
    path.lineTo(17, 17);
    // Moving lifts the pen between the strokes; a lineTo here would join them along the right
    // side. Both strokes cross at (12, 12), the middle of the canvas.
    path.moveTo(17, 7);
    path.lineTo(7, 17);
    return path;
}

}  // namespace

// ---- Unsaved changes ----

ConfirmSaveView::ConfirmSaveView(const std::string& documentName, QWidget* parent)
    : EditorDialogView(parent), documentName_(IsBlank(documentName) ? "this document" : documentName) {
    setObjectName(QStringLiteral("ConfirmSaveView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* title = PlainLabel(this);
    title->setObjectName(QStringLiteral("TitleText"));
    FollowKey(title, "Ui.UnsavedChanges");
    SetPixelSize(title, 15, true);
    SetTextColor(title, "TextPrimaryBrush", "#E6E6E6");
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setFixedSize(24, 24);
    close->setCursor(Qt::PointingHandCursor);
    close->setAutoRaise(true);
    FollowKey(close, "Ui.Close", KeyedText::ToolTip);
    auto* cross = new StrokedIcon(CrossPath(), 12, 1.6, close);
    // Centres the cross by hand, since the button has no layout: (24 - 12) / 2 is 6. A change to
    // either size needs a new offset.
    cross->move(6, 6);
    header->addWidget(title, 1);
    header->addWidget(close);
    column->addLayout(header);

    auto* body = new QHBoxLayout;
    body->setSpacing(14);
    auto* iconBox = new QFrame(this);
    iconBox->setObjectName(QStringLiteral("DocumentIconBox"));
    iconBox->setFixedSize(48, 48);
    iconBox->setFrameShape(QFrame::StyledPanel);
    auto* icon = new StrokedIcon(DocumentIconPath(), 26, 1.8, iconBox);
    // The same centring for the larger box: (48 - 26) / 2 is 11.
    icon->move(11, 11);
    body->addWidget(iconBox, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* question = new QLabel(this);
    question->setObjectName(QStringLiteral("QuestionText"));
    question->setWordWrap(true);
    // The name comes from a file: escaped, so it is shown and never read
    // as markup.
    Binding::FollowLanguage(question, [question, name = QString::fromStdString(documentName_)] {
        // Only the bold tags are markup. The translated text is escaped as well as the name, so a
        // "<" or "&" in a translation shows as itself. The lambda owns a copy of the name and can
        // build the sentence again in another language.
        question->setText(Tr("Ui.SaveChangesTo").toHtmlEscaped() + QStringLiteral("<b>") + name.toHtmlEscaped() +
                          QStringLiteral("</b>?"));
    });
    // Fixes the format instead of leaving QLabel to detect it from the text, so the tags and the
    // escaped characters are interpreted the same way for any name.
    question->setTextFormat(Qt::RichText);
    SetPixelSize(question, 13.5);
    SetTextColor(question, "TextPrimaryBrush", "#E6E6E6");
    auto* hint = PlainLabel(this);
    hint->setObjectName(QStringLiteral("HintText"));
    FollowKey(hint, "Ui.IfYouDonTSaveYourChangesWillBeLost");
    hint->setWordWrap(true);
    SetPixelSize(hint, 12);
    SetTextColor(hint, "TextSecondaryBrush", "#A0A0A0");
    texts->addWidget(question);
    texts->addWidget(hint);
    texts->addStretch(1);
    body->addLayout(texts, 1);
    column->addLayout(body, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    auto* buttons = new QHBoxLayout;
    QPushButton* discard = Button(this, "DontSaveButton", "Ui.DonTSave", 90);
    QPushButton* cancel = Button(this, "CancelButton", "Ui.Cancel", 85);
    QPushButton* save = Button(this, "SaveButton", "Ui.Save", 85);
    // Enter saves wherever the focus sits, and the focus starts on Save:
    // Don't Save loses the changes.
    SetInitialFocus(save);
    // Save is passed as the accepting button and Cancel as the rejecting one, while Don't Save
    // goes in with the destructive role. The roles let the button box arrange them by the
    // platform's custom.
    buttons->addWidget(dialog::FootButtons(this, save, cancel, {{discard, QDialogButtonBox::DestructiveRole}}));
    column->addLayout(buttons);
    connect(close, &QToolButton::clicked, this, [this] { Answer(SaveChoice::Cancel); });
    connect(discard, &QPushButton::clicked, this, [this] { Answer(SaveChoice::Discard); });
    connect(cancel, &QPushButton::clicked, this, [this] { Answer(SaveChoice::Cancel); });
    connect(save, &QPushButton::clicked, this, [this] { Answer(SaveChoice::Save); });
}

// The choice is stored before the close is requested, so code that runs because of the closing
// already reads the new value. Keep this order in the other views' handlers too.
void ConfirmSaveView::Answer(SaveChoice choice) {
    choice_ = choice;
    RequestClose();
}

// Escape goes through Answer like the Cancel button, so it also overwrites a choice that was set
// earlier.
bool ConfirmSaveView::CancelOnEscape() {
    Answer(SaveChoice::Cancel);
    return true;
}

// ---- Removal ----

ConfirmRemoveView::ConfirmRemoveView(const QString& message, QWidget* parent) : EditorDialogView(parent) {
    setObjectName(QStringLiteral("ConfirmRemoveView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(12);
    // Kept as a member because Message and SetMessage read and change the label itself; no second
    // copy of the text exists that could drift from what is shown.
    message_ = PlainLabel(this, message);
    message_->setObjectName(QStringLiteral("MessageText"));
    message_->setWordWrap(true);
    SetTextColor(message_, "TextPrimaryBrush", "#E6E6E6");
    column->addWidget(message_, 1);
    auto* row = new QHBoxLayout;
    QPushButton* yes = Button(this, "YesButton", "Ui.Yes", 80);
    QPushButton* no = Button(this, "NoButton", "Ui.No", 80);
    row->addWidget(dialog::FootButtons(this, yes, no));
    column->addLayout(row);
    connect(yes, &QPushButton::clicked, this, [this] { Answer(true); });
    connect(no, &QPushButton::clicked, this, [this] { Answer(false); });
}

QString ConfirmRemoveView::Message() const { return message_->text(); }

void ConfirmRemoveView::SetMessage(const QString& message) { message_->setText(message); }

// The Yes and No buttons both end here, and calling it from code has the same effect as a click.
void ConfirmRemoveView::Answer(bool confirmed) {
    confirmed_ = confirmed;
    RequestClose();
}

// ---- Flat-save warning ----

FlatSaveWarningView::FlatSaveWarningView(const std::string& label, const std::vector<std::string>& reasons,
                                         QWidget* parent)
    : EditorDialogView(parent), variant_(reasons.empty() ? Variant::Overwrite : Variant::Losses) {
    setObjectName(QStringLiteral("FlatSaveWarningView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    title_ = PlainLabel(this);
    title_->setObjectName(QStringLiteral("TitleText"));
    title_->setWordWrap(true);
    SetPixelSize(title_, 14, true);
    formatLabel_ = PlainLabel(this);
    formatLabel_->setObjectName(QStringLiteral("FormatLabel"));
    formatLabel_->setWordWrap(true);
    // The variant comes from the reasons alone. With one reason the dialog lists it, offers the
    // ZAMO button and hides the check box; with none it warns about the overwrite, shows the check
    // box and hides the ZAMO button.
    const bool losses = variant_ == Variant::Losses;
    FollowKey(title_, losses ? "Code.Status.FormatCannotPreserve" : "Code.Status.OverwriteExistingFile");
    formatLabel_->setText(losses ? Text("Ui.Saving0WillFlattenTheImageTheFollowingWillBeLost", label)
                                 : Text("Ui.TheExistingFileWillBeReplacedByAFlattened0Image", label));
    column->addWidget(title_);
    column->addWidget(formatLabel_);
    // In the overwrite variant the list is empty and this adds nothing. The lines are not kept in
    // a member, so they stay as built for the life of the dialog.
    for (const std::string& reason : reasons) {
        auto* line = PlainLabel(this, QString::fromStdString(reason));
        line->setObjectName(QStringLiteral("Reason"));
        line->setWordWrap(true);
        line->setContentsMargins(12, 0, 0, 0);
        SetPixelSize(line, 12);
        SetTextColor(line, "TextPrimaryBrush", "#E6E6E6");
        column->addWidget(line);
    }
    // The check box and the ZAMO button are created in every variant and merely hidden where they
    // do not apply. The methods below can therefore use suppress_ and durv_ without testing for
    // null.
    suppress_ = new QCheckBox(this);
    suppress_->setObjectName(QStringLiteral("SuppressForFile"));
    FollowKey(suppress_, "Ui.DonTAskAgainForThisFileThisSession");
    suppress_->setVisible(!losses);
    column->addWidget(suppress_);
    column->addStretch(1);
    auto* row = new QHBoxLayout;
    QPushButton* proceed = Button(this, "ContinueButton", "Ui.Continue", 90);
    QPushButton* durv = Button(this, "SaveAsZamoButton", "Ui.SaveAsZAMO", 110);
    QPushButton* cancel = Button(this, "CancelButton", "Ui.Cancel", 90);
    durv_ = durv;
    durv->setVisible(losses);
    row->addWidget(dialog::FootButtons(this, proceed, cancel, {{durv, QDialogButtonBox::ActionRole}}));
    column->addLayout(row);
    connect(proceed, &QPushButton::clicked, this, [this] { Answer(WarningChoice::ProceedFlat); });
    connect(durv, &QPushButton::clicked, this, [this] { Answer(WarningChoice::SwitchToDurv); });
    connect(cancel, &QPushButton::clicked, this, [this] { Answer(WarningChoice::Cancel); });
}

// Turns a finished dialog into the conversion variant, the one the constructor never picks. Just
// the heading and the introduction are replaced: with two reasons given to the constructor, both
// lines remain and now read as what will be dropped.
void FlatSaveWarningView::MakeConversion(const std::string& label) {
    variant_ = Variant::Conversion;
    FollowKey(title_, "Code.Status.FormatCannotStore");
    formatLabel_->setText(Text("Ui.Saving0WillDropTheFollowing", label));
    HideDurvAndSuppress();
}

// Nothing in this class shows the two widgets again, so the call is final for the dialog.
void FlatSaveWarningView::HideDurvAndSuppress() {
    durv_->hide();
    suppress_->hide();
    // A hidden check box keeps its state. Clearing it makes SuppressForSession answer false even
    // if the box was ticked before it was hidden.
    suppress_->setChecked(false);
}

// Reads the live check box and does not look at the choice, so the two answers are independent of
// each other.
bool FlatSaveWarningView::SuppressForSession() const { return suppress_->isChecked(); }

QString FlatSaveWarningView::Heading() const { return title_->text(); }

QString FlatSaveWarningView::FormatLabel() const { return formatLabel_->text(); }

void FlatSaveWarningView::Answer(WarningChoice choice) {
    choice_ = choice;
    RequestClose();
}

// ---- SVG losses ----

SvgExportLossView::SvgExportLossView(const std::vector<std::string>& lines, QWidget* parent)
    : EditorDialogView(parent), lines_(lines) {
    setObjectName(QStringLiteral("SvgExportLossView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* heading = PlainLabel(this);
    heading->setObjectName(QStringLiteral("TitleText"));
    heading->setWordWrap(true);
    FollowKey(heading, "Ui.TheseConstructsWillNotSurviveTheSVGFile");
    SetPixelSize(heading, 13, true);
    SetTextColor(heading, "TextPrimaryBrush", "#E6E6E6");
    column->addWidget(heading);
    // The frame scrolls a long list instead of growing past 340 pixels.
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("LossFrame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setMaximumHeight(340);
    auto* framed = new QVBoxLayout(frame);
    framed->setContentsMargins(10, 10, 10, 10);
    auto* list = new QScrollArea(frame);
    // The inner widget follows the width of the visible area, which lets long lines wrap there.
    // Without it the list would keep its own preferred size.
    list->setWidgetResizable(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* inner = new QWidget(list);
    inner->setObjectName(QStringLiteral("LossList"));
    auto* rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const std::string& line : lines_) {
        auto* label = PlainLabel(inner, QString::fromStdString(line));
        label->setObjectName(QStringLiteral("LossLine"));
        label->setWordWrap(true);
        label->setContentsMargins(0, 2, 0, 2);
        SetPixelSize(label, 12);
        rows->addWidget(label);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading its lines
    // over the frame.
    rows->addStretch(1);
    // The scroll area takes ownership of the inner widget. Its layout is already in place by now,
    // which QScrollArea requires for the contents to show.
    list->setWidget(inner);
    framed->addWidget(list);
    column->addWidget(frame, 1);
    auto* note = PlainLabel(this);
    note->setObjectName(QStringLiteral("NoteText"));
    note->setWordWrap(true);
    FollowKey(note, "Ui.SavingKeepsEverythingElseCancelWritesNothing");
    SetPixelSize(note, 11);
    SetTextColor(note, "TextSecondaryBrush", "#A0A0A0");
    column->addWidget(note);
    auto* row = new QHBoxLayout;
    QPushButton* cancel = Button(this, "CancelButton", "Ui.Cancel", 96);
    QPushButton* save = Button(this, "SaveAnywayButton", "Ui.SaveAnyway", 120);
    row->addWidget(dialog::FootButtons(this, save, cancel));
    column->addLayout(row);
    // The answer is set first and the close requested second, the same order as in the Answer
    // methods above.
    connect(save, &QPushButton::clicked, this, [this] {
        accepted_ = true;
        RequestClose();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        accepted_ = false;
        RequestClose();
    });
}

// ---- Recovery ----

RecoveryPromptView::RecoveryPromptView(const QString& documentName, const QString& details, QWidget* parent)
    : EditorDialogView(parent) {
    setObjectName(QStringLiteral("RecoveryPromptView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    auto* title = PlainLabel(this);
    FollowKey(title, "Ui.UnsavedWorkDetected");
    SetPixelSize(title, 15, true);
    SetTextColor(title, "TextPrimaryBrush", "#E6E6E6");
    auto* explanation = PlainLabel(this);
    FollowKey(explanation, "Ui.AnAutoSavedDraftWasFoundFromAPreviousSession");
    explanation->setWordWrap(true);
    SetTextColor(explanation, "TextSecondaryBrush", "#A0A0A0");
    auto* name = PlainLabel(this, documentName);
    name->setObjectName(QStringLiteral("DraftName"));
    SetPixelSize(name, 13, true);
    auto* info = PlainLabel(this, details);
    info->setObjectName(QStringLiteral("DraftDetails"));
    SetTextColor(info, "TextSecondaryBrush", "#A0A0A0");
    // The order of this list is the order on screen, from the heading down to the draft's details.
    for (QWidget* widget : std::initializer_list<QWidget*>{title, explanation, name, info}) column->addWidget(widget);
    column->addStretch(1);
    auto* row = new QHBoxLayout;
    QPushButton* discard = Button(this, "DiscardDraftButton", "Ui.DiscardDraft", 110);
    QPushButton* recover = Button(this, "RecoverDocumentButton", "Ui.RecoverDocument", 130);
    // Enter recovers, the answer that loses nothing, wherever the focus sits,
    // and the focus starts there; discarding the draft takes a click.
    SetInitialFocus(recover);
    // There is no cancel button, hence the null. The third answer, Keep, has no button of its own:
    // it is what answer_ still holds when the prompt is closed without a click on either button.
    row->addWidget(dialog::FootButtons(this, recover, nullptr, {{discard, QDialogButtonBox::DestructiveRole}}));
    column->addLayout(row);
    connect(recover, &QPushButton::clicked, this, [this] {
        answer_ = Answer::Recover;
        RequestClose();
    });
    // Only records the decision; the draft itself is not touched here, so whoever reads Result has
    // to act on it.
    connect(discard, &QPushButton::clicked, this, [this] {
        answer_ = Answer::Discard;
        RequestClose();
    });
}

}  // namespace zamo
