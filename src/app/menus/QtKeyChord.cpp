/*
 * Turns a Qt key press into a named key with four modifier flags, and decides whether typed keys
 * belong to a text field. FromEvent unpacks the event for FromKey, which tries the scan code first
 * and falls back to the Qt key code through NameOf. On a US layout both routes agree: Shift+5
 * becomes D5 with Shift set either way. IsTextInput stands apart from these and walks up an
 * object's parents. No state is kept between calls.
 */
#include "app/menus/QtKeyChord.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/widgets/ValueSlider.h"

namespace zamo::QtKeyChord {

namespace {

// XKB key codes (evdev + 8) of the keys whose name does not follow the character.
const char* FromScanCode(unsigned code) {
    // A code outside the table, 0 included, gives null, which sends FromKey on to NameOf.
    switch (code) {
        case 10: return "D1";
        case 11: return "D2";
        case 12: return "D3";
        case 13: return "D4";
        case 14: return "D5";
        case 15: return "D6";
        case 16: return "D7";
        case 17: return "D8";
        case 18: return "D9";
        case 19: return "D0";
        case 20: return "OemMinus";
        case 21: return "OemPlus";
        case 34: return "OemOpenBrackets";
        case 35: return "OemCloseBrackets";
        case 47: return "OemSemicolon";
        case 48: return "OemQuotes";
        case 60: return "OemPeriod";
        default: return nullptr;
    }
}

struct ShiftedKey {
    int QtKey;
    const char* Name;
};

// What Shift makes of the US layout's top row and punctuation.
constexpr ShiftedKey Shifted[] = {
    {Qt::Key_Exclam, "D1"},
    {Qt::Key_At, "D2"},
    {Qt::Key_NumberSign, "D3"},
    {Qt::Key_Dollar, "D4"},
    {Qt::Key_Percent, "D5"},
    {Qt::Key_AsciiCircum, "D6"},
    {Qt::Key_Ampersand, "D7"},
    {Qt::Key_Asterisk, "D8"},
    {Qt::Key_ParenLeft, "D9"},
    {Qt::Key_ParenRight, "D0"},
    {Qt::Key_BraceLeft, "OemOpenBrackets"},
    {Qt::Key_BraceRight, "OemCloseBrackets"},
    {Qt::Key_Colon, "OemSemicolon"},
    {Qt::Key_QuoteDbl, "OemQuotes"},
    {Qt::Key_Greater, "OemPeriod"},
    {Qt::Key_Underscore, "OemMinus"},
};

// Names a key from its Qt code alone. `shifted` is set when the code itself implies Shift, so
// Key_Percent gives "D5" with `shifted` true. An unknown key gives an empty name.
std::string NameOf(int key, bool keypad, bool& shifted) {
    shifted = false;
    // Qt numbers the letters, the digits and F1 to F24 consecutively, so an offset is enough:
    // Key_F5 - Key_F1 + 1 is 5, giving "F5".
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::string(1, char('A' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (keypad ? "NumPad" : "D") + std::string(1, char('0' + (key - Qt::Key_0)));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return "F" + std::to_string(key - Qt::Key_F1 + 1);
    switch (key) {
        case Qt::Key_Escape: return "Escape";
        case Qt::Key_Tab: return "Tab";
        // Qt reports Shift+Tab as a key of its own; the flag restores the Shift that the code
        // stands for.
        case Qt::Key_Backtab: shifted = true; return "Tab";
        case Qt::Key_Delete: return "Delete";
        case Qt::Key_Backspace: return "Backspace";
        case Qt::Key_Return: return "Return";
        case Qt::Key_Enter: return "Enter";
        case Qt::Key_Space: return "Space";
        case Qt::Key_Left: return "Left";
        case Qt::Key_Right: return "Right";
        case Qt::Key_Up: return "Up";
        case Qt::Key_Down: return "Down";
        case Qt::Key_BracketLeft: return "OemOpenBrackets";
        case Qt::Key_BracketRight: return "OemCloseBrackets";
        case Qt::Key_Semicolon: return "OemSemicolon";
        case Qt::Key_Apostrophe: return "OemQuotes";
        case Qt::Key_Period: return "OemPeriod";
        case Qt::Key_Comma: return "OemComma";
        case Qt::Key_Equal: return "OemPlus";
        // The keypad has its own plus key, which needs no Shift. Elsewhere plus is taken as Shift
        // with the equals key, as on a US layout.
        case Qt::Key_Plus:
            if (keypad) return "Add";
            shifted = true;
            return "OemPlus";
        case Qt::Key_Minus: return keypad ? "Subtract" : "OemMinus";
        case Qt::Key_Shift: return "LeftShift";
        case Qt::Key_Control: return "LeftCtrl";
        case Qt::Key_Alt: return "LeftAlt";
        case Qt::Key_Meta: return "LWin";
        default: break;
    }
    for (const ShiftedKey& s : Shifted)
        if (s.QtKey == key) {
            shifted = true;
            return s.Name;
        }
    return {};
}

}  // namespace

KeyChord FromKey(int qtKey, Qt::KeyboardModifiers modifiers, unsigned nativeScanCode) {
    KeyChord chord;
    const bool keypad = modifiers & Qt::KeypadModifier;
    bool shifted = false;
    // Keypad keys skip the scan table, so NameOf can choose NumPad7 over D7 or Subtract over
    // OemMinus.
    const char* physical = keypad ? nullptr : FromScanCode(nativeScanCode);
    chord.Key = physical ? std::string(physical) : NameOf(qtKey, keypad, shifted);
    chord.Ctrl = modifiers & Qt::ControlModifier;
    // With a scan code match `shifted` stays false and the modifiers alone decide. A synthetic
    // Key_Percent without modifiers still reports Shift, because NameOf set the flag.
    chord.Shift = (modifiers & Qt::ShiftModifier) || shifted;
    chord.Alt = modifiers & Qt::AltModifier;
    chord.Meta = modifiers & Qt::MetaModifier;
    return chord;
}

KeyChord FromEvent(const QKeyEvent& event) { return FromKey(event.key(), event.modifiers(), event.nativeScanCode()); }

bool IsTextInput(const QObject* object) {
    for (const QObject* o = object; o; o = o->parent()) {
        // The nearest deciding object wins. The mark switches off a text box that carries it, but
        // a mark on a parent is not reached once the box itself has matched.
        if (o->property("zamoNotTextInput").toBool()) return false;
        // A value field takes typed digits as a text box does while a typed
        // number waits for Enter, Tab or the focus to leave.
        if (const auto* field = qobject_cast<const ValueSlider*>(o)) return field->isEditing();
        // The walk matters here: the object may be an inner child, such as the viewport of a text
        // edit.
        if (qobject_cast<const QLineEdit*>(o) || qobject_cast<const QTextEdit*>(o) ||
            qobject_cast<const QPlainTextEdit*>(o) || qobject_cast<const QAbstractSpinBox*>(o))
            return true;
        // Stopping at the window keeps a dialog from counting as text input just because its
        // parent is a text box. The isWidgetType test is what makes the cast valid.
        if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow()) break;
    }
    return false;
}

}  // namespace zamo::QtKeyChord
