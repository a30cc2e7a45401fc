/*
 * Shows an image's inspection report as tabs of headings, rows, tables and a histogram, and copies
 * it as text. The constructor builds the lasting parts once: the tabs with their scrolling pages,
 * the histogram control and the buttons. Render then fills the pages from the blocks that
 * BuildTabs makes of the current report, and it runs again whenever the feed or the language
 * changes. Each run empties the pages first, so no pointer to a block's widget may be kept between
 * runs. The histogram control is the exception: it is reused and moved between parents.
 */
#include "app/documents/ImageInformationView.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/HistogramControls.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "io/inspection/ImageDocumentInspection.h"
#include "shell/i18n/I18nService.h"
#include "shell/platform/BuildInfo.h"

namespace zamo {

using ImageInformationSheet::Block;
using ImageInformationSheet::BlockKind;

namespace {

QLabel* Label(QWidget* parent, const std::string& text, double size, bool semiBold = false) {
    QLabel* label = dialog::PlainLabel(parent, Binding::ToQt(text));
    panel::SetPixelSize(label, size, semiBold);
    return label;
}

// Returns the label it was given, so the call can be wrapped around the creation of a label.
QLabel* Faded(QLabel* label) {
    panel::SetTextColor(label, "TextSecondaryBrush", "#A0A0A0");
    return label;
}

QWidget* RowWidget(QWidget* parent, const Block& block) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("InfoRow"));
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 1, 0, 1);
    grid->setColumnMinimumWidth(0, 190);
    grid->setColumnStretch(1, 1);
    QLabel* label = Faded(Label(row, block.Label, 12));
    label->setObjectName(QStringLiteral("RowLabel"));
    // Every row has a grid of its own, so nothing lines up the columns between rows except this
    // fixed width. It has to match the column's minimum width above.
    label->setFixedWidth(190);
    QLabel* value = Label(row, block.Value, 12);
    value->setObjectName(QStringLiteral("RowValue"));
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Keeps the label level with the first line of a value that wraps over several.
    grid->addWidget(label, 0, 0, Qt::AlignTop);
    grid->addWidget(value, 0, 1);
    return row;
}

QWidget* LegendWidget(QWidget* parent, const Block& block) {
    auto* legend = new QWidget(parent);
    auto* row = new QHBoxLayout(legend);
    row->setContentsMargins(0, 8, 0, 12);
    for (const auto& swatch : block.Swatches) {
        auto* box = new QWidget(legend);
        box->setFixedSize(12, 12);
        // The name is written as HexRgb, which leaves out the alpha: 0x80FF0000 becomes "#ff0000",
        // so a half-transparent colour still gives a solid swatch.
        box->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                               .arg(QColor::fromRgba(swatch.Color).name(QColor::HexRgb)));
        row->addWidget(box);
        row->addSpacing(6);
        row->addWidget(Label(legend, swatch.Label, 12));
        // The wider gap of 16 after a label, against 6 before it, shows which swatch the label
        // belongs to.
        row->addSpacing(16);
    }
    row->addStretch(1);
    return legend;
}

}  // namespace

ImageInformationView::ImageInformationView(std::shared_ptr<ImageInformationFeed> feed, QWidget* parent)
    : EditorDialogView(parent), feed_(std::move(feed)) {
    if (!feed_) throw ArgumentNullError("report");
    setObjectName(QStringLiteral("ImageInformationView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("InformationTabs"));
    // The pages are made once and stay, so a later Render changes their contents without replacing
    // the tabs. The titles are empty here because Render sets them in the current language.
    for (int i = 0; i < TabCount; ++i) {
        auto* scroll = new QScrollArea(tabs_);
        scroll->setWidgetResizable(true);
        // With no sideways scrolling, long texts have to wrap to be readable, which is why the
        // values and messages turn on word wrap.
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* page = new QWidget(scroll);
        page->setObjectName(QStringLiteral("InformationTab%1").arg(i));
        stacks_[static_cast<size_t>(i)] = new QVBoxLayout(page);
        stacks_[static_cast<size_t>(i)]->setContentsMargins(12, 12, 12, 12);
        stacks_[static_cast<size_t>(i)]->setSpacing(0);
        scroll->setWidget(page);
        tabs_->addTab(scroll, QString());
    }
    // Belongs to the view and is in no layout yet; Render places it.
    histogram_ = new HistogramControl(this);
    histogram_->setFixedHeight(220);
    column->addWidget(tabs_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    QPushButton* copy = dialog::KeyedButton(this, "CopyButton", "ImageInfo.CopyToClipboard", 130);
    QPushButton* close = dialog::KeyedButton(this, "CloseButton", "ImageInfo.Close", 90);
    close->setFixedWidth(90);
    buttons->addWidget(copy);
    buttons->addWidget(close);
    column->addLayout(buttons);
    connect(copy, &QPushButton::clicked, this, [this] { CopyReportToClipboard(); });
    connect(close, &QPushButton::clicked, this, [this] { RequestClose(); });
    // Both callbacks capture this, so the subscriptions are held in members and not in locals that
    // would end with the constructor.
    changed_ = ScopedSubscription(feed_->Changed, [this] { Render(); });
    language_ = ScopedSubscription(I18nService::Instance().LanguageChanged, [this] { Render(); });
    // The first fill comes last, because Render uses the tabs, the stacks and the histogram
    // created above.
    Render();
}

std::string ImageInformationView::TransparencyVerdict() const {
    return ImageDocumentInspection::DescribeTransparencyVerdict(Report());
}

void ImageInformationView::Render() {
    const auto tabs = ImageInformationSheet::BuildTabs(Report(), I18nService::Instance(), BuildInfo::BuildId());
    // Takes the histogram out of its page before the pages are emptied, since the widgets found
    // there are deleted. It stays hidden if no block asks for it in this run.
    histogram_->setParent(this);
    histogram_->hide();
    // The control receives its own copy of the report, so it does not depend on the feed's object
    // staying unchanged.
    histogram_->setReport(std::make_shared<const ImageInspectionReport>(Report()));
    // The index is used for tabs_ and stacks_ alike, so BuildTabs may return at most TabCount
    // tabs.
    for (size_t i = 0; i < tabs.size(); ++i) {
        tabs_->setTabText(static_cast<int>(i), Binding::ToQt(tabs[i].Title));
        QVBoxLayout* stack = stacks_[i];
        QWidget* page = stack->parentWidget();
        // takeAt hands over the item but not the widget in it, so both are deleted, the widget
        // first. The stretch at the end has no widget, and just its item goes.
        while (QLayoutItem* item = stack->takeAt(0)) {
            if (QWidget* widget = item->widget(); widget && widget != histogram_) delete widget;
            delete item;
        }
        for (const Block& block : tabs[i].Blocks) {
            switch (block.Kind) {
                case BlockKind::Header: {
                    QLabel* header = Label(page, block.Text, 13, true);
                    header->setObjectName(QStringLiteral("SectionHeader"));
                    header->setContentsMargins(0, 10, 0, 4);
                    stack->addWidget(header);
                    break;
                }
                case BlockKind::Row: stack->addWidget(RowWidget(page, block)); break;
                case BlockKind::TableHeader:
                case BlockKind::TableRow: {
                    auto* row = new QWidget(page);
                    row->setObjectName(block.Kind == BlockKind::TableHeader ? QStringLiteral("TableHeader")
                                                                            : QStringLiteral("TableRow"));
                    auto* cells = new QGridLayout(row);
                    cells->setContentsMargins(0, 1, 0, 1);
                    cells->setHorizontalSpacing(18);
                    for (size_t c = 0; c < block.Cells.size(); ++c) {
                        QLabel* cell = Label(row, block.Cells[c], 12, block.Kind == BlockKind::TableHeader);
                        cell->setMinimumWidth(70);
                        cells->addWidget(cell, 0, static_cast<int>(c));
                    }
                    // An empty column after the last cell takes the spare width. With three cells,
                    // columns 0 to 2 keep to their contents and column 3 stretches.
                    cells->setColumnStretch(static_cast<int>(block.Cells.size()), 1);
                    stack->addWidget(row);
                    break;
                }
                case BlockKind::Legend: stack->addWidget(LegendWidget(page, block)); break;
                case BlockKind::Muted: {
                    QLabel* muted = Faded(Label(page, block.Text, 12));
                    muted->setObjectName(QStringLiteral("MutedMessage"));
                    muted->setWordWrap(true);
                    stack->addWidget(muted);
                    break;
                }
                case BlockKind::Paragraph: {
                    QLabel* text = Label(page, block.Text, 12);
                    text->setObjectName(QStringLiteral("Verdict"));
                    text->setWordWrap(true);
                    text->setContentsMargins(0, 0, 0, 12);
                    stack->addWidget(text);
                    break;
                }
                case BlockKind::Bullet: {
                    QLabel* text = Label(page, "\u2022 " + block.Text, 12);
                    text->setObjectName(QStringLiteral("Warning"));
                    text->setWordWrap(true);
                    text->setContentsMargins(0, 1, 0, 1);
                    stack->addWidget(text);
                    break;
                }
                case BlockKind::Histogram:
                    histogram_->setParent(page);
                    // Changing a widget's parent hides it in Qt, so it has to be shown again
                    // explicitly. As there is one control, a second such block would move it away
                    // from the first.
                    histogram_->show();
                    stack->addWidget(histogram_);
                    break;
            }
        }
        // The stretch was removed with the old contents and is added anew, to hold the blocks at
        // the top of the page.
        stack->addStretch(1);
    }
}

// Without a clipboard this returns before the report text is built.
void ImageInformationView::CopyReportToClipboard() {
    QClipboard* clipboard = QApplication::clipboard();
    if (!window() || !clipboard) return;
    clipboard->setText(Binding::ToQt(BuildReportText()));
}

bool ImageInformationView::CancelOnEscape() {
    RequestClose();
    return true;
}

}  // namespace zamo
