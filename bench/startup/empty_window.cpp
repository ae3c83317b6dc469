// SPDX-License-Identifier: MIT
// The floor for start-up with this stack: an empty Qt Widgets main window of Kavex's start
// size, reporting its first painted frame the way Kavex does ("first-frame <ms since main>").
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>

#include <cstdio>

namespace {

class EmptyWindow : public QMainWindow {
public:
    explicit EmptyWindow(const QElapsedTimer& sinceStart)
        : _sinceStart(sinceStart) {
        resize(1100, 720);
    }

protected:
    bool event(QEvent* event) override {
        const bool handled = QMainWindow::event(event);
        if (event->type() == QEvent::Paint && !_painted) {
            _painted = true;
            // Queued, as in Kavex, so that the frame is finished when it is reported.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    std::printf("first-frame %lld\n",
                                static_cast<long long>(_sinceStart.elapsed()));
                    std::fflush(stdout);
                },
                Qt::QueuedConnection);
        }
        return handled;
    }

private:
    const QElapsedTimer& _sinceStart;
    bool _painted = false;
};

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    EmptyWindow window(sinceStart);
    window.show();
    return app.exec();
}
