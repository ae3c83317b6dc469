// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>

namespace kavex {

// One button of a confirmation card.
struct DialogActionButton {
    QString text;
    std::function<void()> onPressed;
    bool isLoading = false;
    bool isDisabled = false;
};

} // namespace kavex
