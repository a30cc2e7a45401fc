/*
 * Writes the spin box text through FormatTrimmed with the current decimals(), so a later
 * setDecimals also governs the text.
 */
#include "app/widgets/TrimmedNumberBox.h"

#include "app/mvvm/ViewModelBinding.h"
#include "core/NumberText.h"

namespace zamo {

TrimmedNumberBox::TrimmedNumberBox(QWidget* parent) : QDoubleSpinBox(parent) { setDecimals(3); }

QString TrimmedNumberBox::textFromValue(double value) const { return Binding::ToQt(FormatTrimmed(value, decimals())); }

}  // namespace zamo
