#pragma once

#include <algorithm>
#include <optional>
#include <type_traits>

#include <QDoubleSpinBox>
#include <QSpinBox>

namespace zamo {

// A number box that takes a number typed past either end of its range and,
// once the typing is done (Enter, Tab, leaving the box), puts the nearer end
// in its place, as its slider would stop there. A plain box drops the
// keystroke that crosses an end, so "500" typed into a box of 0 to 100
// silently became 50.
template <typename Box>
class ClampingNumberBox final : public Box {
public:
    explicit ClampingNumberBox(QWidget* parent = nullptr) : Box(parent) {
        this->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    }

    QValidator::State validate(QString& text, int& position) const override {
        const QValidator::State state = Box::validate(text, position);
        if (state != QValidator::Invalid) return state;
        return Typed(text) ? QValidator::Intermediate : state;
    }

    void fixup(QString& text) const override {
        if (const std::optional<double> typed = Typed(text)) {
            const double clamped =
                std::clamp(*typed, static_cast<double>(this->minimum()), static_cast<double>(this->maximum()));
            text = this->prefix() + this->textFromValue(static_cast<decltype(this->value())>(clamped)) + this->suffix();
            return;
        }
        Box::fixup(text);
    }

private:
    // The number the text holds beside the prefix and suffix, in the box's
    // locale; none when it holds none.
    std::optional<double> Typed(const QString& text) const {
        QString bare = text;
        if (!this->prefix().isEmpty() && bare.startsWith(this->prefix())) bare.remove(0, this->prefix().size());
        if (!this->suffix().isEmpty() && bare.endsWith(this->suffix())) bare.chop(this->suffix().size());
        bool number = false;
        // A box of whole numbers takes whole numbers only.
        const double value = std::is_integral_v<decltype(this->value())>
                                 ? static_cast<double>(this->locale().toLongLong(bare.trimmed(), &number))
                                 : this->locale().toDouble(bare.trimmed(), &number);
        return number ? std::optional<double>(value) : std::nullopt;
    }
};

}  // namespace zamo
