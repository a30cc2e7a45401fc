#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include "core/Event.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace zamo {

class IBindingSource;
class SvgObjectRowSource;
class SvgObjectTreeViewModel;
struct SvgObjectRow;

// The object rows as a Qt list: rows are built only when the view asks for
// them, and a stale index gives no data rather than an error.
class SvgObjectRowsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SvgObjectRowsModel(const SvgObjectRowSource& rows, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const SvgObjectRow* Row(const QModelIndex& index) const;

private:
    const SvgObjectRowSource& rows_;
    ScopedSubscription reset_;
};

// Draws a row (indent, expander, kind icon, label, eye and lock) and turns
// a click on one of its parts into that part's command on the row.
class SvgObjectRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Part { None, Expander, Label, Visibility, Lock };
    SvgObjectRowDelegate(IBindingSource& viewModel, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // The part of the row under a point of the row's rectangle.
    static Part PartAt(const SvgObjectRow& row, const QRect& rect, const QPoint& point, const QFontMetrics& metrics);
    static QRect PartRect(const SvgObjectRow& row, const QRect& rect, Part part, const QFontMetrics& metrics);

private:
    IBindingSource& viewModel_;
};

// The SVG Objects dock panel: the SVG edit's status line, Accept and
// Discard, the tree of the edited scene's objects and the rename row. It
// comes forward when the mode starts.
class SvgObjectsPanel final : public QWidget {
    Q_OBJECT
public:
    SvgObjectsPanel(IBindingSource& viewModel, SvgObjectTreeViewModel& tree, QWidget* parent = nullptr);

private:
    void syncNameBox();

    SvgObjectTreeViewModel& tree_;
    QListView* list_ = nullptr;
    QLineEdit* name_ = nullptr;
};

}  // namespace zamo
