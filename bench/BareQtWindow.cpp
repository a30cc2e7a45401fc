// The yardstick of the start-up benchmark: a bare Qt Widgets window of the
// editor's default size that writes one line to standard output when it
// first paints, then waits to be ended.
#include <cstdio>

#include <QApplication>
#include <QWidget>

namespace {

class Window final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (painted_) return;
        painted_ = true;
        std::fputs("first frame painted\n", stdout);
        std::fflush(stdout);
    }

private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    Window window;
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
