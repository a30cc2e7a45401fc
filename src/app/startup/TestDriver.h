#pragma once

class QWidget;

namespace zamo {

class IBindingSource;
class IEnvironment;

// The driver of the end-to-end tests: with ZAMO_TEST_DRIVER=1 the running
// executable reads one request a line from standard input and answers each
// with one line on standard output, "ok" and what was asked, or "error" and
// why. Input goes through Qt's delivery as the user's would (a key press
// offers itself as a shortcut first and then reaches the widget with the
// focus), so a test sees what a user would see.
//   click <target> [x y]          a left click, at the centre by default
//   drag <target> x1 y1 x2 y2     a left-button drag in eight moves
//   hover <target> [x y]          the pointer moved over it, to the centre by default
//   tab <text>                    a click on the shown tab of that text
//   key <target> <keys>           one key combination ("Ctrl+Z", "]")
//   type <target> <text>          each character as a key press
//   grab <target> <file>          the widget as it paints itself, as PNG
//   describe <target>             class, name, shown, enabled, x y w h in its
//                                 window, and a button's check state
//   get <name>                    a view-model value by its bound name
//   windows                       the names of the shown top-level windows
//   wait <ms>                     lets the event loop run
// A target is an object name (the first shown widget of that name, else a
// hidden one), or "@focus" for the widget with the keyboard focus.
namespace TestDriver {

void StartIfRequested(QWidget* window, IBindingSource& viewModel, const IEnvironment& environment);

}  // namespace TestDriver

}  // namespace zamo
