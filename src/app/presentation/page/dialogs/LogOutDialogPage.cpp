// SPDX-License-Identifier: MIT
#include "presentation/page/dialogs/LogOutDialogPage.h"

#include "presentation/router/RouteStack.h"

namespace kavex {

// Fills the base card with a sign-out question and two callbacks. Confirming runs the given logOut
// first, if there is one, and then pops the surrounding stack back to the main path; cancelling
// pops through popNearest. Outside a route stack logOut still runs, but nothing is popped.
LogOutDialogPage::LogOutDialogPage(std::function<void()> logOut, QWidget* parent)
    : BaseDialog(QStringLiteral("Хотите выйти?"), std::nullopt, nullptr,
                 DialogActionButton{QStringLiteral("Выйти"),
                                    [this, logOut = std::move(logOut)] {
                                        if (logOut) {
                                            logOut();
                                        }
                                        if (RouteStack* stack = RouteStack::of(this)) {
                                            stack->popUntil(QString::fromLatin1(kMainPath));
                                        }
                                    }},
                 DialogActionButton{QStringLiteral("Отмена"), [this] { popNearest(this); }},
                 parent) {}

} // namespace kavex
