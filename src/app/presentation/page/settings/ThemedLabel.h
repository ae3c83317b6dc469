// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/theme/AppThemeData.h"

#include <QLabel>

namespace kavex {

// A plain-text label whose colour is a palette token, read once the label is inside the
// themed window.
class ThemedLabel : public QLabel {
    Q_OBJECT

public:
    ThemedLabel(const QString& text, AppThemeData::Token color, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppThemeData::Token _color;
};

} // namespace kavex
