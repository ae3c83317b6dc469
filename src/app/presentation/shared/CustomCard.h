// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/shared/HoverableOpacity.h"

#include <QMargins>

namespace kavex {

// The rounded card of the settings screens. A hoverable card dims to 0.7 under the pointer;
// the card handles no clicks itself, screens wrap it in their own tap handling.
class CustomCard : public HoverableOpacity {
    Q_OBJECT

public:
    static constexpr double kRadius = 16.0;
    static constexpr double kHoverOpacity = 0.7;
    static constexpr QMargins kDefaultPadding{16, 16, 16, 16};

    explicit CustomCard(QWidget* child, bool hoverable = false,
                        const QMargins& padding = kDefaultPadding, QWidget* parent = nullptr);

    [[nodiscard]] bool isHoverable() const { return _hoverable; }
    [[nodiscard]] QWidget* child() const { return _child; }

private:
    bool _hoverable;
    QWidget* _child;
};

} // namespace kavex
