// SPDX-License-Identifier: MIT
#include "main/PreAppScreen.h"

#include "main/ErrorHooks.h"

#include <QPainter>
#include <QVBoxLayout>

#include <exception>

namespace kavex {

// Runs an asynchronous configuration step behind a blank widget, then fills the widget with the
// root component. The constructor only queues _run(), which awaits the step and ends in ready(),
// in failed(), or silently when the widget has gone meanwhile. Until _configured is set,
// paintEvent() covers the area in white.
PreAppScreen::PreAppScreen(Configure configure, RootFactory root, QWidget* parent)
    : QWidget(parent)
    , _rootFactory(std::move(root)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Started from the event loop, so that a step failing at once still reaches the
    // handlers connected after construction.
    QMetaObject::invokeMethod(
        this,
        [this, configure = std::move(configure)]() mutable {
            QCoro::Task<> running = _run(std::move(configure));
            Q_UNUSED(running);
        },
        Qt::QueuedConnection);
}

// Takes the callable by value, so that it lives in the coroutine frame across the suspension.
QCoro::Task<> PreAppScreen::_run(Configure configure) {
    // The widget may be destroyed during the await; after that no member may be touched.
    QPointer<PreAppScreen> self = this;
    QString failure;
    try {
        co_await configure();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!self) {
        co_return;
    }
    if (!failure.isEmpty()) {
        reportError(QStringLiteral("Start-up failed: %1").arg(failure));
        emit failed(failure);
        co_return;
    }
    _configured = true;
    _root = buildOrEmpty(_rootFactory, QStringLiteral("the root component"));
    layout()->addWidget(_root);
    update();
    emit ready();
}

void PreAppScreen::paintEvent(QPaintEvent*) {
    if (!_configured) {
        QPainter(this).fillRect(rect(), Qt::white);
    }
}

} // namespace kavex
