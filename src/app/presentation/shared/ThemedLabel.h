// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/theme/AppThemeRoles.h"

#include <QLabel>

namespace kavex {

// A plain-text label in a colour role of the current theme, followed through theme changes.
// An eliding label never asks for more width than it gets: a long text ends in "…".
class ThemedLabel : public QLabel {
    Q_OBJECT

public:
    using Role = QColor AppThemeRoles::*;

    ThemedLabel(const QString& text, Role color, QWidget* parent = nullptr);

    void setElided(bool elided);
    [[nodiscard]] bool isElided() const { return _elided; }
    // The text as painted: the whole text, or its elided form.
    [[nodiscard]] QString shownText() const;

    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Role _color;
    bool _elided = false;
};

} // namespace kavex
