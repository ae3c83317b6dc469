// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace kavex {

// Puts the controls inside group (those that take focus) right after the last one inside
// anchor in the Tab order, in the order they had. QWidget::setTabOrder moves a container
// alone, not the controls in it, and passes over widgets that take no focus.
void placeInTabOrderAfter(QWidget* anchor, QWidget* group);

// Puts the controls inside group right before the first one inside anchor, for a group built
// after the controls it stands in front of.
void placeInTabOrderBefore(QWidget* anchor, QWidget* group);

} // namespace kavex
