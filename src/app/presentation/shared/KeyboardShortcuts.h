// SPDX-License-Identifier: MIT
#pragma once

#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <optional>

class QKeyEvent;

namespace kavex {

// What a shortcut of the window does.
enum class ShortcutAction {
    newChat,
    focusHistorySearch,
    findInChat,
    openSettings,
    toggleDrawer,
    escape,
    copyLastAnswer,
    editLastQuestion,
    previousChat,
    nextChat,
    findNext,
    findPrevious,
    closeWindow,
    quit,
};

// One row of the table: the keys that do it and what it does, as the shortcuts page lists
// them.
struct KeyboardShortcut {
    ShortcutAction action;
    QList<QKeyCombination> keys; // Qt::CTRL is Command on macOS
    QString description;
};

// The window's shortcuts in one table, read by the dispatcher and by the settings page.
// Keys match by their physical place: with a Cyrillic layout Ctrl+Т is Ctrl+N.
class KeyboardShortcuts {
public:
    [[nodiscard]] static const QList<KeyboardShortcut>& all();
    [[nodiscard]] static const KeyboardShortcut& of(ShortcutAction action);
    [[nodiscard]] static QKeySequence sequence(ShortcutAction action);
    // The action the keys stand for, or nothing.
    [[nodiscard]] static std::optional<ShortcutAction> actionFor(QKeyCombination keys);
    // The keys of an event as on a Latin (QWERTY) layout: a letter or punctuation key of
    // another layout pressed with Ctrl becomes the Latin key at the same place, found from
    // the key's X11 keycode or else from the standard Russian layout.
    [[nodiscard]] static QKeyCombination latinKeys(const QKeyEvent& event);
    // How the page writes a row's keys: "Ctrl+Shift+S", "⌘⇧S" on macOS; several joined.
    [[nodiscard]] static QString keysText(const KeyboardShortcut& shortcut);
};

} // namespace kavex
