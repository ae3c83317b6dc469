// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QWidget>

namespace kavex {

class ControllerProvider;
class RouteStack;
class ServiceRegistry;

// What the screenshot tour does to the window between its pictures: the same calls and
// clicks a user's actions end in.
namespace screenshot_scenes {

[[nodiscard]] RouteStack* activeStack(ServiceRegistry& registry);
// The controllers of the landing shell; null before it is shown.
[[nodiscard]] ControllerProvider* controllers(ServiceRegistry& registry);

void toggleDrawer(ServiceRegistry& registry);
void openDrawer(ServiceRegistry& registry);
void popTop(ServiceRegistry& registry);
void dismissToast();

// The first widget of the type that is on screen.
template <class T>
[[nodiscard]] T* shown(const QWidget& window) {
    for (T* candidate : window.findChildren<T*>()) {
        if (candidate->isVisible()) {
            return candidate;
        }
    }
    return nullptr;
}

// A picture to attach to a question: a small labelled diagram, as PNG bytes.
[[nodiscard]] QByteArray demoPicture();

// Scrolls the conversation so that the picture of its last question shows; false when
// no question has one.
bool revealLastPicture(const QWidget& window);
// Clicks that picture where it is painted.
bool clickLastPicture(const QWidget& window);

// Shows a question and an answer written the way chat models write formulas (inline $…$
// next to punctuation, \[ … \] blocks, chemistry, a formula too wide for the column), and
// scrolls the wide formula part of the way so its edge fades show.
void showModelStyleAnswer(const QWidget& window);

} // namespace screenshot_scenes

} // namespace kavex
