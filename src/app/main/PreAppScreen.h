// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kavex {

// The first screen: blank white while the configuration step runs, then the root
// component. When the step fails it says so through failed(), with the reason, instead of
// staying blank for ever.
class PreAppScreen : public QWidget {
    Q_OBJECT

public:
    using Configure = std::function<QCoro::Task<>()>;
    using RootFactory = std::function<QWidget*()>;

    // Starts the configuration as soon as the event loop runs.
    PreAppScreen(Configure configure, RootFactory root, QWidget* parent = nullptr);

    [[nodiscard]] bool configured() const { return _configured; }
    [[nodiscard]] QWidget* root() const { return _root; }

signals:
    // The root component is in place; the window may be shown.
    void ready();
    void failed(const QString& reason);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> _run(Configure configure);

    RootFactory _rootFactory;
    QPointer<QWidget> _root;
    bool _configured = false;
};

} // namespace kavex
