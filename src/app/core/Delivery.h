// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace kavex {

// Runs `task` on the UI event loop after the current call stack has returned. Tasks run
// in the order they were scheduled; this is what gives every stream its ordering.
void deliverLater(std::function<void()> task);

} // namespace kavex
