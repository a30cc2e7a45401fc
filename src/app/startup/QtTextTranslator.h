#pragma once

#include <QTranslator>

namespace zamo {

// Qt's own texts (the colour and file dialogs, the standard buttons, a text
// box's menu, the key names of shortcuts) in the interface language, read
// from the locale tables under "Qt." rather than from Qt's translations, so
// that they follow the app's languages and wording. A text the tables do not
// name stays Qt's English.
class QtTextTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override;
    bool isEmpty() const override { return false; }

    // The table key of Qt's text in its context, or null when none names it.
    static const char* KeyFor(const char* context, const char* sourceText);
};

}  // namespace zamo
