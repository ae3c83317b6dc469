// SPDX-License-Identifier: MIT
#pragma once

#include <QDir>
#include <QList>
#include <QObject>

#include <functional>

class QWidget;

namespace kavex {

class ServiceRegistry;

// Walks the window through its main states and writes a PNG of each to a folder, so the
// window can be looked at without a display. Animations are off so each state lands at once.
class ScreenshotTour : public QObject {
    Q_OBJECT

public:
    static constexpr int kSettleMs = 400;
    // Long enough for the demo model's whole answer at the screenshot pace.
    static constexpr int kAnswerWaitMs = 6000;

    ScreenshotTour(QWidget& window, ServiceRegistry& registry, const QString& directory,
                   QObject* parent = nullptr);

    void start();

signals:
    // `failures` counts the pictures that could not be written.
    void finished(int failures);

private:
    struct Step {
        std::function<void()> prepare;
        QString fileName; // empty: no picture after this step
        int waitMs = kSettleMs;
    };

    void _next();

    QWidget& _window;
    ServiceRegistry& _registry;
    QDir _directory;
    QList<Step> _steps;
    int _failures = 0;
};

} // namespace kavex
