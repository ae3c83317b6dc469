// SPDX-License-Identifier: MIT
#pragma once

class QLineEdit;
class QMenu;

namespace kavex {

// Qt's stock menus and line edits in the app's fonts, radii and theme colours. The look is
// read from the theme of the widget's window each time it is shown or the theme changes.
void applyAppLook(QMenu* menu);
void applyAppLook(QLineEdit* field);

} // namespace kavex
