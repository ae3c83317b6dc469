// SPDX-License-Identifier: MIT
#pragma once

class QAbstractButton;

namespace kavex {

// Buttons of our own make answer Enter as well as Space, as the platform's push buttons do.
void clickOnEnter(QAbstractButton* button);

} // namespace kavex
