// SPDX-License-Identifier: MIT
#pragma once

namespace kavex {

// Lets screen readers see and work the controls that paint themselves (settings entries,
// history rows, the model panel, the toast, dialogs, the drawer toggle, the controls painted
// in the conversation). Safe to call more than once; the first call installs it.
void installAccessibleFactory();

} // namespace kavex
