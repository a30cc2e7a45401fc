/*
 * Shows the objects of an SVG edit as a flat list of rows and sends clicks there to the view model
 * as named commands. The model reads rows straight from the row source and turns its reset event
 * into a Qt model reset. The delegate draws and hit-tests a row with the same rectangles, so a
 * click on a part becomes a queued command carrying a copy of the row. Clicks elsewhere move the
 * list's current row, which the panel hands to the tree view model for the rename and add buttons
 * to act on.
 */
#include "app/svg/SvgObjectsPanel.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/main/ChromeWidgets.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/PanelControls.h"
#include "app/widgets/SvgIcon.h"
#include "shell/mvvm/IBindingSource.h"
#include "shell/svg/SvgObjectTreeViewModel.h"

namespace zamo {

namespace {

// The model's size hint and the delegate's both return this height, and the list is told its items
// are uniform, so a row of another height needs changes in all three places.
constexpr int RowHeight = 20;
constexpr int ExpanderWidth = 16;
constexpr int IconSize = 12;
constexpr int ToggleWidth = 20;

// A null command leaves the button unbound, for callers that connect the click themselves or bind
// with a gate; a null tipKey means no tip. The language callback keeps the textKey pointer, not a
// copy of the text, so the key has to be a string literal or live as long as the button.
QPushButton* CommandButton(QWidget* parent, IBindingSource& viewModel, const char* command, const char* textKey,
                           const char* tipKey, const char* objectName) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    Binding::FollowLanguage(button, [button, textKey] { button->setText(Binding::Localised(textKey)); });
    if (tipKey) Chrome::BindTip(button, tipKey);
    if (command) Binding::BindCommand(button, viewModel, command);
    return button;
}

QLabel* Heading(QWidget* parent, const char* key) {
    QLabel* label = Chrome::KeyLabel(parent, key);
    QFont font = label->font();
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

QString KindIconPath(const SvgObjectRow& row) {
    // The icon name becomes a resource path, so "image" ends as ":/Assets/Icons/texture.svg" and
    // other names go in unchanged.
    const std::string icon = row.KindIcon();
    // Images show the texture icon, the nearest the set has.
    return QStringLiteral(":/Assets/Icons/%1.svg").arg(QString::fromStdString(icon == "image" ? "texture" : icon));
}

// The outline is 12 by 7 around the middle of the rectangle. An open eye gets a filled pupil, a
// closed one a slash that reaches one pixel above and below the outline. Saving and restoring
// keeps the pen and brush from leaking into the rest of the row's painting.
void PaintEye(QPainter& p, const QRect& r, bool open, const QColor& color) {
    p.save();
    p.setPen(QPen(color, 1.2));
    p.setBrush(Qt::NoBrush);
    const QRectF eye(r.center().x() - 6, r.center().y() - 3.5, 12, 7);
    p.drawEllipse(eye);
    if (open) {
        p.setBrush(color);
        p.drawEllipse(QPointF(eye.center()), 1.8, 1.8);
    } else {
        p.drawLine(QPointF(eye.left(), eye.bottom() + 1), QPointF(eye.right(), eye.top() - 1));
    }
    p.restore();
}

void PaintLock(QPainter& p, const QRect& r, bool locked, const QColor& color) {
    p.save();
    p.setPen(QPen(color, 1.2));
    const QRectF body(r.center().x() - 4, r.center().y() - 1, 8, 6);
    p.setBrush(locked ? QBrush(color) : QBrush(Qt::NoBrush));
    p.drawRect(body);
    QPainterPath shackle;
    const double shift = locked ? 0 : 3;  // an open lock's shackle is lifted to one side
    shackle.moveTo(body.left() + 1.5 + shift, body.top());
    shackle.lineTo(body.left() + 1.5 + shift, body.top() - 2.5);
    // The arc starts at the left end of its box (180 degrees) and sweeps clockwise over the top to
    // the right end. When locked, that end is at body.left() + 1.5 + 5 = 6.5, which equals
    // body.right() - 1.5 for a body 8 wide, so the closing line drops straight down. When open,
    // the shift of 3 puts it at 9.5, past the body, and the right leg is left out.
    shackle.arcTo(QRectF(body.left() + 1.5 + shift, body.top() - 5.5, 5, 5), 180, -180);
    if (locked) shackle.lineTo(body.right() - 1.5, body.top());
    // A locked body was filled with the solid brush, which would fill the shackle as well if it
    // stayed set.
    p.setBrush(Qt::NoBrush);
    p.drawPath(shackle);
    p.restore();
}

}  // namespace

// The model keeps a reference to the rows and no copy, so the source has to outlive it. The
// const_cast is there to subscribe to the source's event; the rows themselves are only read.
SvgObjectRowsModel::SvgObjectRowsModel(const SvgObjectRowSource& rows, QObject* parent)
    : QAbstractListModel(parent), rows_(rows) {
    reset_ = ScopedSubscription(const_cast<SvgObjectRowSource&>(rows).Reset, [this] {
        // Nothing is stored here that would have to change between the two calls. The reset makes
        // the view drop its indexes and ask for the row count and data again.
        beginResetModel();
        endResetModel();
    });
}

// A valid parent has no children because the list is flat; the depth of an object shows only as
// the indent that the delegate adds.
int SvgObjectRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.Count(); }

// The result points at a row owned by the source, or is null, so callers test it and don't keep
// it. Work that runs later takes a copy, as editorEvent does.
const SvgObjectRow* SvgObjectRowsModel::Row(const QModelIndex& index) const {
    return index.isValid() ? rows_.TryAt(index.row()) : nullptr;
}

QVariant SvgObjectRowsModel::data(const QModelIndex& index, int role) const {
    const SvgObjectRow* row = Row(index);
    if (!row) return {};
    switch (role) {
        case Qt::DisplayRole: return QString::fromStdString(row->LocalizedLabel());
        case Qt::AccessibleTextRole:
        case Qt::ToolTipRole: return QString::fromStdString(row->LocalizedDescription());
        // The width stays 0 because a row is laid out across the list's width and only its height
        // matters.
        case Qt::SizeHintRole: return QSize(0, RowHeight);
        default: return {};
    }
}

SvgObjectRowDelegate::SvgObjectRowDelegate(IBindingSource& viewModel, QObject* parent)
    : QStyledItemDelegate(parent), viewModel_(viewModel) {}

// Painting and hit-testing share this geometry, so what is drawn is what can be clicked. For a
// scene row 200 wide from x 0 with an indent of 16, the expander starts at 16 and the label at 16
// + 16 + 2 + 12 + 4 = 50. The toggles begin at 199 - 44 = 155, which leaves the label at most 105,
// puts the eye at 159 and the lock at 179. A part the row lacks gives a null rectangle, which
// contains no point.
QRect SvgObjectRowDelegate::PartRect(const SvgObjectRow& row, const QRect& rect, Part part,
                                     const QFontMetrics& metrics) {
    const int indent = rect.left() + static_cast<int>(row.IndentWidth());
    const int labelLeft = indent + ExpanderWidth + 2 + IconSize + 4;
    const int togglesLeft = rect.right() - (row.IsSceneRow() ? 2 * ToggleWidth + 4 : 0);
    switch (part) {
        case Part::Expander: return row.HasChildren ? QRect(indent, rect.top(), ExpanderWidth, rect.height()) : QRect();
        case Part::Label: {
            // The label is no wider than its text, so a press to the right of a short name counts
            // as no part and moves the list's own row. The inner max keeps the width from going
            // negative when a deep indent pushes the label past the toggles.
            const int width = std::min(metrics.horizontalAdvance(QString::fromStdString(row.LocalizedLabel())) + 2,
                                       std::max(0, togglesLeft - labelLeft));
            return QRect(labelLeft, rect.top(), width, rect.height());
        }
        case Part::Visibility:
            return row.IsSceneRow() ? QRect(togglesLeft + 4, rect.top(), ToggleWidth, rect.height()) : QRect();
        case Part::Lock:
            return row.IsSceneRow() ? QRect(togglesLeft + 4 + ToggleWidth, rect.top(), ToggleWidth, rect.height())
                                    : QRect();
        case Part::None: break;
    }
    return {};
}

SvgObjectRowDelegate::Part SvgObjectRowDelegate::PartAt(const SvgObjectRow& row, const QRect& rect, const QPoint& point,
                                                        const QFontMetrics& metrics) {
    // The order settles overlaps. In a very narrow row the toggles can slide over the expander,
    // and the expander then wins.
    for (Part part : {Part::Expander, Part::Visibility, Part::Lock, Part::Label})
        if (PartRect(row, rect, part, metrics).contains(point)) return part;
    return Part::None;
}

void SvgObjectRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const auto* model = qobject_cast<const SvgObjectRowsModel*>(index.model());
    const SvgObjectRow* found = model ? model->Row(index) : nullptr;
    if (!found) return;
    // The copy keeps the rest of the painting on one consistent row without holding a pointer into
    // the source.
    const SvgObjectRow row = *found;
    painter->save();
    const QPalette& palette = option.palette;
    // The scene's selection is what the canvas edits, so it is what shows.
    if (row.Selected)
        painter->fillRect(option.rect, palette.highlight());
    else if (option.state & QStyle::State_HasFocus)
        painter->fillRect(option.rect, palette.alternateBase());
    const QColor text = row.Selected ? palette.highlightedText().color() : palette.text().color();
    // On a highlighted row the eye and lock take the label's colour, as the placeholder colour
    // belongs to the plain background.
    const QColor muted = row.Selected ? text : palette.placeholderText().color();
    painter->setFont(option.font);
    const QFontMetrics metrics(option.font);
    painter->setPen(text);
    if (const QRect r = PartRect(row, option.rect, Part::Expander, metrics); !r.isNull())
        painter->drawText(r, Qt::AlignCenter, QString::fromStdString(row.ExpansionGlyph()));
    // This repeats the sum in PartRect up to the icon, so the two have to change together: with an
    // indent of 16 the icon starts at 34 and ends 4 pixels before the label at 50. The expander's
    // space is kept on rows without children, which lines up labels of the same depth.
    const int iconLeft = option.rect.left() + static_cast<int>(row.IndentWidth()) + ExpanderWidth + 2;
    ThemedIcon(KindIconPath(row))
        .paint(painter, QRect(iconLeft, option.rect.center().y() - IconSize / 2, IconSize, IconSize));
    const QRect label = PartRect(row, option.rect, Part::Label, metrics);
    painter->drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                      metrics.elidedText(QString::fromStdString(row.LocalizedLabel()), Qt::ElideRight, label.width()));
    if (row.IsSceneRow()) {
        PaintEye(*painter, PartRect(row, option.rect, Part::Visibility, metrics), row.Visible, muted);
        PaintLock(*painter, PartRect(row, option.rect, Part::Lock, metrics), row.Locked, muted);
    }
    painter->restore();
}

QSize SvgObjectRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return QSize(0, RowHeight);
}

// The view passes mouse events here before acting on them. Returning true claims the event, so a
// press on a part doesn't move the list's current row; returning false leaves it to the view.
bool SvgObjectRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonPress &&
        event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto* rows = qobject_cast<const SvgObjectRowsModel*>(model);
    const SvgObjectRow* row = rows ? rows->Row(index) : nullptr;
    // The cast holds because the test above let through just the three mouse button event types.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (!row || mouse->button() != Qt::LeftButton) return false;
    const Part part = PartAt(*row, option.rect, mouse->position().toPoint(), QFontMetrics(option.font));
    // These are string literals, so the pointer is still good when the queued call below reads it.
    const char* command = part == Part::Expander     ? "ToggleSvgNodeExpansionCommand"
                          : part == Part::Label      ? "SelectSvgObjectRowCommand"
                          : part == Part::Visibility ? "ToggleSvgObjectVisibilityCommand"
                          : part == Part::Lock       ? "ToggleSvgObjectLockCommand"
                                                     : nullptr;
    if (!command) return false;  // the rest of the row moves the list's own selection
    // A press or double click on a part is claimed but runs nothing; the command waits for the
    // release, and the part is the one under the release point.
    if (event->type() != QEvent::MouseButtonRelease) return true;
    // The command rebuilds the rows, so it runs after the view's event.
    QMetaObject::invokeMethod(
        this,
        [this, command, copy = *row] {
            // The row travels by value because the source may have rebuilt its rows by now. The
            // delegate is the call's context object, so Qt drops the call if the delegate is
            // destroyed first. A command that isn't found does nothing.
            IBindingSource& source = viewModel_;
            Binding::Guarded(source, [&] {
                if (ICommand* target = source.FindCommand(command)) target->Execute(CommandParameter(std::any(copy)));
            });
        },
        Qt::QueuedConnection);
    return true;
}

// Both view models are held by reference here and in the callbacks, so they have to outlive the
// panel.
SvgObjectsPanel::SvgObjectsPanel(IBindingSource& viewModel, SvgObjectTreeViewModel& tree, QWidget* parent)
    : QWidget(parent), tree_(tree) {
    setObjectName(QStringLiteral("SvgObjectsPanel"));
    const panel::ScrollingColumn frame = panel::AddScrollingColumn(this);
    QScrollArea* scroll = frame.Scroll;
    QWidget* content = frame.Content;
    QVBoxLayout* column = frame.Column;
    column->addWidget(Heading(content, "Ui.Path"));
    auto* status = new QLabel(content);
    status->setObjectName(QStringLiteral("SvgModeStatusText"));
    // Plain text keeps anything in the status that looks like markup from being rendered as such.
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    Chrome::BindText(status, viewModel, "SvgModeStatusText");
    column->addWidget(status);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    // Accept and Discard end the mode, and this panel goes with it: they
    // take no focus, which the toolkit would otherwise pass on to the next
    // control of the panels (the layers' search box), away from the canvas
    // and its keys. Enter and Escape on the canvas do the same.
    for (QPushButton* end :
         {CommandButton(content, viewModel, "AcceptSvgEditCommand", "Ui.Accept",
                        "Ui.CommitThePathEditsAsASingleUndoStepAndLeaveSVGMo", "SvgAcceptSvgEditAccept"),
          CommandButton(content, viewModel, "CancelSvgEditCommand", "Ui.Discard",
                        "Ui.DiscardThePathEditsAndLeaveSVGModeWithoutTouchin", "SvgCancelSvgEditDiscard")}) {
        end->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(end);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addWidget(Heading(content, "Ui.Objects"));

    list_ = new QListView(content);
    list_->setObjectName(QStringLiteral("SvgObjectTree"));
    list_->setUniformItemSizes(true);
    list_->setMaximumHeight(220);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Names are edited in the box under the list, not in the row. The delegate still receives the
    // mouse events with no edit triggers set.
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setMouseTracking(true);
    auto* model = new SvgObjectRowsModel(tree.SvgObjects(), list_);
    list_->setModel(model);
    list_->setItemDelegate(new SvgObjectRowDelegate(viewModel, list_));
    // The list's own selection (keys, presses beside the row's buttons) is
    // the row the rename row acts on; it does not select in the scene.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, model](const QModelIndex& current) {
                // While the tree refreshes its rows, a change of current row isn't the user's
                // choice, so it isn't written back as the selected row. Outside a refresh, an
                // index without a row is ignored too and the earlier choice stands.
                if (tree_.IsRefreshingSvgObjects()) return;
                if (const SvgObjectRow* row = model->Row(current)) tree_.SetSelectedSvgObjectRow(*row);
            });
    column->addWidget(list_);

    auto* renameRow = new QWidget(content);
    renameRow->setObjectName(QStringLiteral("SvgObjectRenameRow"));
    auto* rename = new QHBoxLayout(renameRow);
    rename->setContentsMargins(0, 0, 0, 0);
    rename->setSpacing(4);
    name_ = new QLineEdit(renameRow);
    name_->setObjectName(QStringLiteral("SvgObjectNameField"));
    name_->setFixedWidth(120);
    Binding::FollowLanguage(name_, [this] { name_->setPlaceholderText(Binding::Localised("Ui.ObjectName")); });
    // textEdited fires for the user's typing and not for setText, so syncNameBox can't send its
    // own text back to the tree.
    connect(name_, &QLineEdit::textEdited, this,
            [this](const QString& text) { tree_.SetSvgPendingObjectName(text.toStdString()); });
    rename->addWidget(name_);
    auto* renameButton = CommandButton(renameRow, viewModel, nullptr, "Ui.Rename_2", nullptr,
                                       "SvgRenameSvgObjectCommandBindingSelectedSvgObjectRow");
    auto* addButton = CommandButton(renameRow, viewModel, nullptr, "Ui.AddToSelection", nullptr,
                                    "SvgToggleSvgObjectRowSelectionCommandBindingSelectedSvgObjectRow");
    // Both act on the current row, whatever it is when they are pressed.
    auto runOnSelected = [this, &viewModel](const char* command) {
        Binding::Guarded(viewModel, [&] {
            const auto& row = tree_.SelectedSvgObjectRow();
            if (ICommand* target = viewModel.FindCommand(command); target && row)
                target->Execute(CommandParameter(std::any(*row)));
        });
    };
    connect(renameButton, &QPushButton::clicked, this, [runOnSelected] { runOnSelected("RenameSvgObjectCommand"); });
    connect(addButton, &QPushButton::clicked, this,
            [runOnSelected] { runOnSelected("ToggleSvgObjectRowSelectionCommand"); });
    // The rename button has no bound command to enable it, so its state is followed by hand.
    Binding::Follow(renameButton, viewModel, "CanRenameSvgObject", [renameButton, &viewModel] {
        renameButton->setEnabled(Binding::ReadFlag(viewModel, "CanRenameSvgObject", false));
    });
    // The starting state is read straight from the tree; later ones come through the property by
    // name.
    renameButton->setEnabled(tree.CanRenameSvgObject());
    rename->addWidget(renameButton);
    rename->addWidget(addButton);
    rename->addStretch(1);
    Chrome::BindVisible(renameRow, viewModel, "SvgHasObjectSelection");
    column->addWidget(renameRow);

    // Copies of the selection: plain duplicates, linked clones, and a clone
    // instance turned back into its own copy.
    auto* structureRow = new QWidget(content);
    structureRow->setObjectName(QStringLiteral("SvgObjectStructureRow"));
    auto* structure = new QHBoxLayout(structureRow);
    structure->setContentsMargins(0, 0, 0, 0);
    structure->setSpacing(4);
    for (const auto& [command, textKey, tipKey, objectName, gate] :
         {std::tuple{"DuplicateSvgSelectionCommand", "Ui.Duplicate", "Ui.PutACopyOfEachSelectedObjectBesideIt",
                     "SvgDuplicateSvgSelectionDuplicate", "CanDuplicateSvgSelection"},
          std::tuple{"CloneSvgSelectionCommand", "Ui.Clone", "Ui.TurnTheSelectionIntoLinkedClonesEditsToTheDefinit",
                     "SvgCloneSvgSelectionClone", "CanCloneSvgSelection"},
          std::tuple{"MakeUniqueSvgSelectionCommand", "Ui.MakeUnique", "Ui.DetachTheSelectedCloneIntoAnIndependentCopy",
                     "SvgMakeUniqueSvgSelectionMakeunique", "CanMakeUniqueSvgSelection"}}) {
        // The command is left null here because the next line binds it together with its gate, and
        // binding in both places would attach it twice.
        auto* button = CommandButton(structureRow, viewModel, nullptr, textKey, tipKey, objectName);
        Binding::BindCommand(button, viewModel, command, {}, gate);
        structure->addWidget(button);
    }
    structure->addStretch(1);
    Chrome::BindVisible(structureRow, viewModel, "SvgHasObjectSelection");
    column->addWidget(structureRow);

    auto* empty = Chrome::KeyLabel(content, "Ui.NoEditablePathInThisDocument");
    empty->setObjectName(QStringLiteral("SvgObjectsEmptyNote"));
    empty->setWordWrap(true);
    // The model announces changes by reset alone, so following modelReset is enough. If it ever
    // inserts or removes single rows, this note has to follow those signals as well.
    auto syncEmpty = [empty, model] { empty->setVisible(model->rowCount() == 0); };
    connect(model, &QAbstractItemModel::modelReset, empty, syncEmpty);
    // No reset has been heard yet, so the first state is set by hand.
    syncEmpty();
    column->addWidget(empty);
    column->addStretch(1);
    // The content is handed over after it is filled, and the scroll area takes ownership of it.
    scroll->setWidget(content);

    Binding::Follow(name_, viewModel, "SvgPendingObjectName", [this] { syncNameBox(); });
    syncNameBox();
}

// Typing goes to the tree and its change notice comes back here, where the text already matches.
// Skipping setText then matters, since it would move the cursor to the end in the middle of a
// word.
void SvgObjectsPanel::syncNameBox() {
    const QString wanted = QString::fromStdString(tree_.SvgPendingObjectName());
    if (name_->text() != wanted) name_->setText(wanted);
}

}  // namespace zamo
