// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/page/dialogs/BaseDialog.h"

#include <functional>

namespace kavex {

// Confirms signing out; on "Выйти" everything above the main page closes at once.
class LogOutDialogPage : public BaseDialog {
    Q_OBJECT

public:
    static constexpr char kMainPath[] = "main";

    explicit LogOutDialogPage(std::function<void()> logOut, QWidget* parent = nullptr);
};

} // namespace kavex
