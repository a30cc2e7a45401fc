#include "app/panels/BrushesPanel.h"

#include <algorithm>

#include <QGridLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ViewModelBinding.h"
#include "app/panels/BrushSettingsSection.h"
#include "core/Errors.h"
#include "shell/BrushCardTexts.h"
#include "shell/BrushCatalog.h"

namespace zamo {

BrushesPanel::BrushesPanel(MainViewModel& viewModel, QWidget* parent) : QWidget(parent), viewModel_(viewModel) {
    setObjectName(QStringLiteral("BrushesRoot"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    scroll->setWidget(content);

    auto* palette = new QWidget(content);
    palette->setObjectName(QStringLiteral("BrushPaletteHost"));
    grid_ = new QGridLayout(palette);
    grid_->setContentsMargins(0, 2, 0, 2);
    grid_->setSpacing(4);
    column->addWidget(palette);
    for (const auto& card : BrushCatalog::All()) {
        auto* button = new QToolButton(palette);
        button->setObjectName(QString::fromStdString(card->Id()));
        button->setFixedSize(46, 46);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        QFont font = button->font();
        font.setPixelSize(10);
        button->setFont(font);
        // The object name keeps the English id; only the shown texts follow the language.
        Binding::FollowLanguage(button, [button, card] {
            button->setText(Binding::ToQt(BrushCardTexts::Name(*card)));
            // Escaped: custom cards will carry names the user typed.
            button->setToolTip(QStringLiteral("<p>%1</p><p>%2</p>")
                                   .arg(Binding::ToQt(BrushCardTexts::Title(*card)).toHtmlEscaped(),
                                        Binding::ToQt(BrushCardTexts::Description(*card)).toHtmlEscaped()));
        });
        connect(button, &QToolButton::clicked, this, [this, card] {
            try {
                viewModel_.SelectBrushCard(card);
            } catch (...) {
                viewModel_.SetStatusMessage(DescribeException(std::current_exception()));
            }
        });
        cards_.push_back(button);
    }

    settings_ = new BrushSettingsSection(viewModel_, content);
    settings_->setContentsMargins(0, 6, 0, 0);
    column->addWidget(settings_);
    column->addStretch(1);

    layoutCards();
    changed_ = ScopedSubscription(viewModel_.PropertyChanged, [this](std::string_view name) {
        if (name == "BrushColumns") layoutCards();
    });
}

void BrushesPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->size().width() > 0) applyMeasuredWidth(event->size().width());
}

void BrushesPanel::applyMeasuredWidth(int width) {
    try {
        viewModel_.UpdateBrushColumns(std::max(0, width - 8));
    } catch (...) {
        viewModel_.SetStatusMessage(DescribeException(std::current_exception()));
    }
}

void BrushesPanel::layoutCards() {
    const int columns = std::max(1, static_cast<int>(viewModel_.BrushColumns()));
    if (columns == laidOutColumns_) return;
    for (QToolButton* button : cards_) grid_->removeWidget(button);
    for (size_t i = 0; i < cards_.size(); ++i)
        grid_->addWidget(cards_[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    laidOutColumns_ = columns;
}

QWidget* CreateBrushesPanel(MainViewModel& viewModel) { return new BrushesPanel(viewModel); }

}  // namespace zamo
