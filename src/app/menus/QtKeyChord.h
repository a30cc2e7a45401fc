#pragma once

#include <Qt>

#include "shell/menus/KeyDispatch.h"

class QKeyEvent;
class QObject;

namespace zamo {

// Qt key events in the virtual-key names of the key dispatch. Qt reports the
// character a key produced (Shift+[ is Key_BraceLeft, Shift+5 is
// Key_Percent); the dispatch wants the physical key. The XKB key code names
// the top-row digits and the punctuation keys on every layout; without one
// (offscreen, synthetic events) a US-layout table of Qt keys stands in.
namespace QtKeyChord {

KeyChord FromEvent(const QKeyEvent& event);
KeyChord FromKey(int qtKey, Qt::KeyboardModifiers modifiers, unsigned nativeScanCode = 0);

// Whether keys typed into `object` belong to a text box.
bool IsTextInput(const QObject* object);

}  // namespace QtKeyChord

}  // namespace zamo
