/*
 * Lets an outside process steer the running window through standard input and output. A socket
 * notifier on the event loop feeds raw bytes into a buffer, complete lines are cut from it one at
 * a time, and each line is split into words, dispatched on its first word and answered in text.
 * Requests that act on a widget first find it by object name, then send it QTest or hand-made
 * events, and process pending events so that the effect is there before the answer goes out.
 * Reading and running share one thread, so a plain flag is enough to keep a nested event loop from
 * starting a second request.
 */
#include "app/startup/TestDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <unistd.h>

#include <cstdio>

#include "app/dock/DockHost.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/tools/ToolboxPanel.h"
#include "shell/platform/IEnvironment.h"

namespace zamo::TestDriver {

namespace {

QWidget* FindTarget(const QString& name, QWidget* window) {
    // Without a focused widget the keys go to the active window, as Qt sends
    // them; with none active (a closed dialog gives nothing back offscreen),
    // to the main window.
    if (name == QLatin1String("@focus")) {
        if (QWidget* focused = QApplication::focusWidget()) return focused;
        return QApplication::activeWindow() ? QApplication::activeWindow() : window;
    }
    // The first hidden match is only a fallback: the search goes on, so a shown widget in a later
    // window still wins over a hidden one met earlier. Null means no match at all.
    QWidget* hidden = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == name && top->isVisible()) return top;
        for (QWidget* widget : top->findChildren<QWidget*>(name)) {
            if (widget->isVisible()) return widget;
            if (!hidden) hidden = widget;
        }
    }
    return hidden;
}

QString Describe(const QWidget* widget) {
    // The position is relative to the widget's own window, so a top-level widget reports 0 0.
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    // The check state is a ninth field that brings its own leading space; it is left out for
    // anything but a checkable button, so readers must accept eight or nine fields.
    const QString checked = button && button->isCheckable()
                                ? (button->isChecked() ? QStringLiteral(" checked") : QStringLiteral(" unchecked"))
                                : QString();
    // One call fills %1 to %4 together and the numbers then take %5 to %8 in turn, as in
    // "QPushButton ApplyButton shown enabled 300 380 90 28".
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
               .arg(QString::fromLatin1(widget->metaObject()->className()),
                    widget->objectName().isEmpty() ? QStringLiteral("-") : widget->objectName(),
                    widget->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"),
                    widget->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"))
               .arg(at.x())
               .arg(at.y())
               .arg(widget->width())
               .arg(widget->height()) +
           checked;
}

// The order of the attempts decides the form of the answer: a flag, then a number, then text.
// Seventeen significant digits let a double be read back exactly, so 0.1 is answered as
// 0.10000000000000001.
QString ReadValue(IBindingSource& viewModel, const std::string& name) {
    if (const std::optional<bool> flag = Binding::ReadOptionalFlag(viewModel, name))
        return *flag ? QStringLiteral("true") : QStringLiteral("false");
    if (const std::optional<double> number = Binding::ReadNumber(viewModel, name))
        return QString::number(*number, 'g', 17);
    return Binding::ToQt(Binding::ReadText(viewModel, name));
}

// A press, eight moves with the button held and a release, as a pointer
// drags: the canvas sees a stroke of samples, not a jump.
void Drag(QWidget* target, QPoint from, QPoint to) {
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, from);
    constexpr int moves = 8;
    for (int step = 1; step <= moves; ++step) {
        // Multiplying before dividing keeps the rounding error from adding up: a drag from 0 to
        // 100 passes 13, 25, 38 and so on, and step 8 lands exactly on the end point.
        const QPoint at = from + (to - from) * step / moves;
        // The move names no button as its cause but lists the left one as held, which is how a
        // widget tells a drag from a hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, to);
}

// A click on the first shown tab with that text, where a user clicks it.
QString ClickTab(const QString& text) {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QTabBar* bar : top->findChildren<QTabBar*>()) {
            // A hidden bar may carry a tab with the same text, and a click there would not be one
            // a user could make.
            if (!bar->isVisible()) continue;
            for (int index = 0; index < bar->count(); ++index)
                if (bar->tabText(index) == text) {
                    if (!top->isActiveWindow()) top->activateWindow();
                    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
                    QCoreApplication::processEvents();
                    return QStringLiteral("ok");
                }
        }
    return QStringLiteral("error no shown tab ") + text;
}

// The window is its parent, so Qt deletes the driver, and the notifier below it, together with the
// window. The view model is held by reference and must live at least as long.
class Driver final : public QObject {
public:
    Driver(QWidget* window, IBindingSource& viewModel) : QObject(window), window_(window), viewModel_(viewModel) {
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(input, &QSocketNotifier::activated, this, [this, input] {
            char buffer[4096];
            const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
            // Zero is the end of input and a negative count an error. A closed pipe stays
            // readable, so without switching the notifier off it would fire again and again.
            if (count <= 0) {
                // The test has gone: nothing will ask any more.
                input->setEnabled(false);
                return;
            }
            // One read may bring half a line or several lines; the bytes wait here until their
            // newline has come.
            pending_.append(QByteArray(buffer, static_cast<qsizetype>(count)));
            RunPending();
        });
    }

private:
    // Requests run one at a time: a wait lets the event loop run, and a
    // line read meanwhile waits for its turn.
    void RunPending() {
        // A nested event loop can lead back here while a request runs. The new bytes are already
        // in the buffer by then, and the outer loop finds them when it next looks for a newline.
        if (running_) return;
        running_ = true;
        for (qsizetype end; (end = pending_.indexOf('\n')) >= 0;) {
            // Decoding a whole line at a time keeps a UTF-8 character intact even when two reads
            // split it.
            const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
            pending_.remove(0, end + 1);
            const QString answer = Run(line);
            std::fputs((answer + '\n').toUtf8().constData(), stdout);
            // Output to a pipe is buffered, so without the flush the asking side could wait for an
            // answer that was already written.
            std::fflush(stdout);
        }
        running_ = false;
    }

    QString Run(const QString& line) {
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        if (words.isEmpty()) return QStringLiteral("error empty request");
        const QString& verb = words[0];
        // A request sees the whole window, also the panels that start-up
        // builds after the first frame and the flyouts built when opened.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (DockHost* host : top->findChildren<DockHost*>()) host->realizeDeferredPanels();
            for (ToolboxPanel* toolbox : top->findChildren<ToolboxPanel*>()) toolbox->realizeFlyouts();
        }
        if (verb == QLatin1String("wait")) {
            // A missing or unreadable number counts as 0, here and for the coordinates below.
            QTest::qWait(words.value(1).toInt());
            return QStringLiteral("ok");
        }
        if (verb == QLatin1String("get"))
            return QStringLiteral("ok ") + ReadValue(viewModel_, words.value(1).toStdString());
        if (verb == QLatin1String("windows")) {
            QStringList names;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible()) names << (top->objectName().isEmpty() ? QStringLiteral("-") : top->objectName());
            return QStringLiteral("ok ") + names.join(' ');
        }
        // The rest of the line is taken rather than one word, so "tab Layer 2" looks for "Layer
        // 2".
        if (verb == QLatin1String("tab")) return ClickTab(line.section(' ', 1));
        // The requests above need no widget; from here on the second word names the target.
        QWidget* target = FindTarget(words.value(1), window_);
        if (!target) return QStringLiteral("error no widget ") + words.value(1);
        const auto number = [&](int index) { return words.value(index).toInt(); };
        if (verb == QLatin1String("describe")) return QStringLiteral("ok ") + Describe(target);
        // A click makes its window the active one, as a window manager does.
        if ((verb == QLatin1String("click") || verb == QLatin1String("drag")) && !target->window()->isActiveWindow()) {
            target->window()->activateWindow();
            QCoreApplication::processEvents();
        }
        if (verb == QLatin1String("click")) {
            // Coordinates are in the target's own system, and both must be given to replace the
            // centre.
            const QPoint at = words.size() >= 4 ? QPoint(number(2), number(3)) : target->rect().center();
            QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
        } else if (verb == QLatin1String("hover")) {
            QTest::mouseMove(target, words.size() >= 4 ? QPoint(number(2), number(3)) : target->rect().center());
        } else if (verb == QLatin1String("drag") && words.size() >= 6) {
            // A drag with fewer than six words ends in the unknown-request answer, as a key or
            // grab request with fewer than three does.
            Drag(target, QPoint(number(2), number(3)), QPoint(number(4), number(5)));
        } else if (verb == QLatin1String("key") && words.size() >= 3) {
            // Only the first combination of a sequence is sent: "Ctrl+K,Ctrl+C" presses Ctrl+K.
            const QKeyCombination keys = QKeySequence::fromString(words[2], QKeySequence::PortableText)[0];
            if (keys.key() == Qt::Key_unknown) return QStringLiteral("error unknown keys ") + words[2];
            QTest::keyClick(target, keys.key(), keys.keyboardModifiers());
        } else if (verb == QLatin1String("type")) {
            QTest::keyClicks(target, line.section(' ', 2));
        } else if (verb == QLatin1String("grab") && words.size() >= 3) {
            if (!target->grab().save(words[2], "PNG")) return QStringLiteral("error cannot write ") + words[2];
        } else {
            return QStringLiteral("error unknown request ") + line;
        }
        QCoreApplication::processEvents();
        return QStringLiteral("ok");
    }

    QWidget* window_;
    IBindingSource& viewModel_;
    // Bytes received and not yet run; between requests it holds at most the start of an unfinished
    // line.
    QByteArray pending_;
    bool running_ = false;
};

}  // namespace

void StartIfRequested(QWidget* window, IBindingSource& viewModel, const IEnvironment& environment) {
    // Any value other than exactly "1" leaves the driver off, and so does a null window, which
    // could not own it.
    if (environment.GetVariable("ZAMO_TEST_DRIVER") != "1" || !window) return;
    new Driver(window, viewModel);
}

}  // namespace zamo::TestDriver
