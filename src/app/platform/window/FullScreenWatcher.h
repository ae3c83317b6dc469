// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kavex {

// Tells whether a top-level window is in full screen, and when that changes.
class FullScreenWatcher : public QObject {
    Q_OBJECT

public:
    explicit FullScreenWatcher(QWidget* window, QObject* parent = nullptr);

    [[nodiscard]] bool isFullScreen() const { return _fullScreen; }
    [[nodiscard]] QWidget* window() const { return _window; }

signals:
    void fullScreenChanged(bool fullScreen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> _window;
    bool _fullScreen = false;
};

} // namespace kavex
