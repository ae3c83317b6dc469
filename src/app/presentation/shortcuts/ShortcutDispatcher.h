// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/shared/KeyboardShortcuts.h"

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

namespace kavex {

class LandingPage;

// Runs the window's keyboard shortcuts (KeyboardShortcuts) for the landing shell's window.
// It watches the key presses of that window before the focused control does, so that
// Ctrl+<letter> works from inside a text field and in any keyboard layout; keys that are
// not shortcuts, or not now, go on to the control. While a dialog is open only the dialog's
// own keys work.
class ShortcutDispatcher : public QObject {
    Q_OBJECT
public:
    explicit ShortcutDispatcher(LandingPage& shell);
    ~ShortcutDispatcher() override;

    // Runs a shortcut's action; false when it does not apply now (the key then goes on).
    bool run(ShortcutAction action, QWidget* focus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool _dialogOpen() const;
    [[nodiscard]] bool _escape(QWidget* focus);
    bool _moveInHistory(int step);
    bool _editLastQuestion(QWidget* focus);

    QPointer<LandingPage> _shell;
    bool _enterKey = false; // the key being run is Enter
};

} // namespace kavex
