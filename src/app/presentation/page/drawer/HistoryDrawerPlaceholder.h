// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace kavex {

// The drawer's background until the history list takes its place.
class HistoryDrawerPlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit HistoryDrawerPlaceholder(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kavex
