// SPDX-License-Identifier: MIT
#include "ScreenshotTour.h"

#include "core/ServiceRegistry.h"
#include "presentation/controllers/ChatCubit.h"
#include "presentation/controllers/MacosDrawerCubit.h"
#include "presentation/notifications/FeedbackNotificationProvider.h"
#include "presentation/notifications/FeedbackPopup.h"
#include "presentation/page/chat/MessageListView.h"
#include "presentation/page/landing/ControllerProvider.h"
#include "presentation/page/model_switcher/GptModelSwitcher.h"
#include "presentation/router/AppRouter.h"
#include "presentation/router/RouteStack.h"
#include "presentation/router/Routes.h"
#include "presentation/style/Animations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace kavex {

namespace {

// Drives the window through a fixed list of steps and saves a picture after each. The constructor
// only fills the list; start() switches animations off and makes the folder, then _next() takes
// one step at a time, prepares the window, waits, grabs it and calls itself again until the list
// is empty. Steps build on the state the previous one left, so their order matters. The helpers
// reach the interface through the registry's active route stack.
RouteStack* activeStack(ServiceRegistry& registry) {
    return registry.get<AppRouter>()->activeStack();
}

void toggleDrawer(ServiceRegistry& registry) {
    if (RouteStack* stack = activeStack(registry)) {
        if (ControllerProvider* controllers = ControllerProvider::of(stack)) {
            controllers->read<MacosDrawerCubit>().toggle();
        }
    }
}

void popTop(ServiceRegistry& registry) {
    if (RouteStack* stack = activeStack(registry)) {
        stack->maybePop();
    }
}

void dismissToast() {
    if (FeedbackNotificationProvider* layer = FeedbackNotificationProvider::current()) {
        layer->dismiss();
    }
}

} // namespace

ScreenshotTour::ScreenshotTour(QWidget& window, ServiceRegistry& registry, const QString& directory,
                               QObject* parent)
    : QObject(parent)
    , _window(window)
    , _registry(registry)
    , _directory(directory) {
    // The steps that capture r refer to the registry itself, not to this local name, so the
    // registry must outlive the tour.
    ServiceRegistry& r = _registry;
    _steps = {
        {[] {}, QStringLiteral("01-hello-drawer-open.png")},
        {[&r] { toggleDrawer(r); }, QStringLiteral("02-hello-drawer-closed.png")},
        {[&r] {
             // Undoes the toggle of the step before, so the toast is pictured with the drawer back
             // in its first state.
             toggleDrawer(r);
             showFeedbackPopup(QStringLiteral("Сообщение скопировано"));
         },
         QStringLiteral("03-toast.png")},
        {[] {
             dismissToast();
             showErrorFeedbackPopup();
         },
         QStringLiteral("04-error-toast.png")},
        {[&r] {
             // The toast of the step before is dismissed first, so that it does not show over the
             // dialog.
             dismissToast();
             activeStack(r)->push(LogOutDialogRoute());
         },
         QStringLiteral("05-dialog.png")},
        {[&r] {
             // Takes the log-out dialog off the stack before the settings go on; otherwise they
             // would be stacked on top of it.
             popTop(r);
             activeStack(r)->push(MacosSettingsModalRoute());
         },
         QStringLiteral("06-settings.png")},
        {[this, &r] {
             popTop(r);
             _window.resize(700, 500);
         },
         QStringLiteral("07-narrow-window.png")},
        // A streamed answer from the server's demo model: Markdown, code, formulas, a table.
        {[this, &r] {
             // Widens the window again after the narrow picture, for this step and those that
             // follow.
             _window.resize(1100, 760);
             if (ControllerProvider* controllers = ControllerProvider::of(activeStack(r))) {
                 (void)controllers->read<ChatCubit>().sendMessage(
                     QStringLiteral("Покажи, как ты отвечаешь: формулы, код и таблицу"));
             }
         },
         QStringLiteral("08-streamed-answer.png"), kAnswerWaitMs},
        // Ctrl+A in the conversation: the selection runs across the question and the answer.
        {[this] {
             for (MessageListView* list : _window.findChildren<MessageListView*>()) {
                 if (list->isVisible()) {
                     list->setFocus();
                     // sendEvent() delivers the key press before it returns and does not take
                     // ownership, so the event can live on the stack.
                     QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
                     QCoreApplication::sendEvent(list, &press);
                 }
             }
         },
         QStringLiteral("09-selection.png")},
        {[this] {
             if (auto* pill = _window.findChild<GptModelSwitcher*>()) {
                 pill->toggle();
             }
         },
         QStringLiteral("10-model-panel.png")},
    };
}

void ScreenshotTour::start() {
    animations::setEnabled(false);
    if (!_directory.mkpath(QStringLiteral("."))) {
        qCritical().noquote() << "Screenshots: cannot create" << _directory.path();
        // No step has run yet, so all of them count as failures. This is emitted inside start(),
        // so listeners must be connected before the call.
        emit finished(int(_steps.size()));
        return;
    }
    QTimer::singleShot(kSettleMs, this, &ScreenshotTour::_next);
}

void ScreenshotTour::_next() {
    if (_steps.isEmpty()) {
        emit finished(_failures);
        return;
    }
    // The step is copied out of the list first, so the list shrinks with each call and the empty
    // check above ends the tour.
    const Step step = _steps.takeFirst();
    step.prepare();
    // Waiting through the event loop lets the window lay out and repaint before the grab. With
    // this as the context, a pending wait is dropped if the tour is destroyed.
    QTimer::singleShot(step.waitMs, this, [this, fileName = step.fileName] {
        if (!fileName.isEmpty()) {
            const QString path = _directory.filePath(fileName);
            if (_window.grab().save(path)) {
                qInfo().noquote() << "Screenshots: wrote" << path;
            } else {
                qCritical().noquote() << "Screenshots: cannot write" << path;
                ++_failures;
            }
        }
        _next();
    });
}

} // namespace kavex
