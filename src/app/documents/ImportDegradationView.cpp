/*
 * Lays out a notice from its view model: title, summary, a scrolling list of notes, a check box
 * and two buttons. The constructor builds it in one pass, turning the entries of Notes into
 * widgets through Row, and the texts are read once at that point. Afterwards the model is touched
 * by two actions: the check box writes SuppressForFile, and CopyDetails reads DetailsText.
 */
#include "app/documents/ImportDegradationView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/PanelControls.h"

namespace zamo {

using panel::FollowKey;
using panel::SetPixelSize;
using panel::SetTextColor;

namespace {

// Texts from the file (layer names, note details) are shown as they are.
QLabel* Text(QWidget* parent, const std::string& text, const char* token, const char* fallback) {
    // Plain text is set explicitly because a QLabel otherwise guesses the format: a layer named
    // "<b>Sky</b>" would show as a bold "Sky" instead of its real name.
    auto* label = new QLabel(Binding::ToQt(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    SetTextColor(label, token, fallback);
    return label;
}

// Builds one of two shapes. Without a detail the two labels go straight into the column; with one
// they move beside an arrow button that opens the detail text below them. Both labels are made
// before the branch because both shapes use them.
QWidget* Row(QWidget* parent, const ImportNoteRow& row) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("ImportNoteRow"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(2);
    QLabel* where = Text(box, row.Where, "TextPrimaryBrush", "#E6E6E6");
    where->setObjectName(QStringLiteral("Where"));
    SetPixelSize(where, 12, true);
    QLabel* what = Text(box, row.What, "TextSecondaryBrush", "#A0A0A0");
    what->setObjectName(QStringLiteral("What"));
    if (!row.HasDetail()) {
        column->addWidget(where);
        column->addWidget(what);
        return box;
    }
    auto* header = new QHBoxLayout;
    auto* expand = new QToolButton(box);
    expand->setObjectName(QStringLiteral("ExpandButton"));
    expand->setArrowType(Qt::RightArrow);
    expand->setCheckable(true);
    expand->setProperty("zamoRole", QStringLiteral("disclosure"));
    expand->setAutoRaise(true);
    auto* heading = new QVBoxLayout;
    heading->addWidget(where);
    heading->addWidget(what);
    header->addWidget(expand, 0, Qt::AlignTop);
    header->addLayout(heading, 1);
    column->addLayout(header);
    // Detail is dereferenced here, which relies on the HasDetail check above having returned
    // already for rows without one.
    QLabel* detail = Text(box, *row.Detail, "TextSecondaryBrush", "#A0A0A0");
    detail->setObjectName(QStringLiteral("Detail"));
    detail->setContentsMargins(28, 0, 0, 0);
    // Starts hidden to match the unchecked button and its right-pointing arrow; the toggled
    // handler then changes arrow and visibility together.
    detail->hide();
    column->addWidget(detail);
    QObject::connect(expand, &QToolButton::toggled, detail, [expand, detail](bool open) {
        expand->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        detail->setVisible(open);
    });
    return box;
}

}  // namespace

// A null model is replaced by a default one, so the rest of the constructor and CopyDetails can
// use model_ without a check.
ImportDegradationView::ImportDegradationView(std::shared_ptr<ImportDegradationDialogViewModel> model, QWidget* parent)
    : EditorDialogView(parent),
      model_(model ? std::move(model) : std::make_shared<ImportDegradationDialogViewModel>()) {
    setObjectName(QStringLiteral("ImportDegradationView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    QLabel* title = Text(this, model_->Title, "TextPrimaryBrush", "#E6E6E6");
    title->setObjectName(QStringLiteral("TitleText"));
    SetPixelSize(title, 14, true);
    QLabel* summary = Text(this, model_->Summary, "TextSecondaryBrush", "#A0A0A0");
    summary->setObjectName(QStringLiteral("SummaryText"));
    SetPixelSize(summary, 12);
    column->addWidget(title);
    column->addWidget(summary);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("NotesList"));
    // Lets the list take the width of the viewport, so that the word-wrapped labels wrap again
    // when the dialog is resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    for (const ImportNoteRow& row : model_->Notes) rows->addWidget(Row(list, row));
    // The stretch takes the spare height, which keeps a short list packed at the top.
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    auto* suppress = new QCheckBox(this);
    suppress->setObjectName(QStringLiteral("SuppressForSession"));
    FollowKey(suppress, "Ui.DonTShowThisAgainThisSession");
    suppress->setChecked(model_->SuppressForFile);
    column->addWidget(suppress);
    auto* buttons = new QGridLayout;
    buttons->setHorizontalSpacing(8);
    // Column 0 holds no widget and takes the spare width, pushing both buttons to the right edge.
    buttons->setColumnStretch(0, 1);
    auto* ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("OkButton"));
    FollowKey(ok, "Ui.OK");
    ok->setMinimumWidth(90);
    ok->setDefault(true);
    auto* copy = new QPushButton(this);
    copy->setObjectName(QStringLiteral("CopyDetailsButton"));
    FollowKey(copy, "Ui.CopyDetails");
    copy->setMinimumWidth(110);
    buttons->addWidget(ok, 0, 1);
    buttons->addWidget(copy, 0, 2);
    column->addLayout(buttons);
    // Written on each toggle, not on OK, so the choice stands however the notice is closed.
    connect(suppress, &QCheckBox::toggled, this, [this](bool on) { model_->SuppressForFile = on; });
    connect(ok, &QPushButton::clicked, this, [this] { RequestClose(); });
    connect(copy, &QPushButton::clicked, this, [this] { CopyDetails(); });
}

void ImportDegradationView::CopyDetails() {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(Binding::ToQt(model_->DetailsText));
}

}  // namespace zamo
