// SPDX-License-Identifier: MIT
#include "presentation/shared/KeyActivation.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace kavex {
namespace {

// Turns a plain Enter press on one button into a click. clickOnEnter creates the filter, which
// installs itself on the button and becomes its child, so it needs no other owner and is deleted
// with the button.
class EnterClicks : public QObject {
public:
    explicit EnterClicks(QAbstractButton* button)
        : QObject(button)
        , _button(button) {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _button && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter && key->modifiers() == Qt::NoModifier) {
                // A held key or a disabled button gives no click, but the press is still consumed
                // and does not travel on to the parent.
                if (!key->isAutoRepeat() && _button->isEnabled()) {
                    _button->click();
                }
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractButton* _button;
};

} // namespace

void clickOnEnter(QAbstractButton* button) {
    new EnterClicks(button);
}

} // namespace kavex
