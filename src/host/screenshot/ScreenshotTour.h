// SPDX-License-Identifier: MIT
#pragma once

#include <QDir>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

class QWidget;

namespace kavex {

class ServiceRegistry;

// Walks the window through its main states and writes a PNG of each to a folder, so the
// window can be looked at without a display. Animations are off so each state lands at once.
// Given an account's kavex:// link, it then signs in as a user would, taking the place of
// the browser, and goes on through the account's history, dialogs and settings.
class ScreenshotTour : public QObject {
    Q_OBJECT

public:
    static constexpr int kSettleMs = 400;
    // Long enough for the demo model's whole answer at the screenshot pace.
    static constexpr int kAnswerWaitMs = 6000;
    // The longest wait for a state that is awaited rather than timed.
    static constexpr int kReadyTimeoutMs = 15000;
    static constexpr int kReadyPollMs = 50;

    ScreenshotTour(QWidget& window, ServiceRegistry& registry, const QString& directory,
                   QString signInLink = {}, QObject* parent = nullptr);
    ~ScreenshotTour() override;

    // Takes every picture in the dark theme instead of the light one.
    void setDark(bool dark) { _dark = dark; }
    void start();

signals:
    // `failures` counts the pictures that could not be written or whose state never came.
    void finished(int failures);

private slots:
    // Stands in for the browser: the tour plays the website's part itself.
    void _openInBrowser(const QUrl& url);

private:
    struct Step {
        std::function<void()> prepare;
        QString fileName; // empty: no picture after this step
        int waitMs = kSettleMs;
        std::function<bool()> ready = nullptr; // awaited after `prepare`, when given
    };

    void _addAccountSteps();
    void _next();
    void _awaitReady(const Step& step, int waitedMs);
    void _finishStep(const Step& step);

    QWidget& _window;
    ServiceRegistry& _registry;
    QDir _directory;
    QString _signInLink;
    QList<QUrl> _browsed;
    QList<Step> _steps;
    int _failures = 0;
    bool _dark = false;
};

} // namespace kavex
