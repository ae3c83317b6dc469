// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/controllers/ChatExportState.h"

#include <QTimer>
#include <QWidget>

namespace kavex {

// The foot of the drawer while a chat is exported: its name and how many of its pictures
// are saved, over a thin bar. A quick export never shows it.
class ExportProgressBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShowDelayMs = 400;
    static constexpr int kPadding = 10;
    static constexpr int kBarHeight = 3;

    explicit ExportProgressBar(QWidget* parent = nullptr);

    void setState(const ChatExportState& state);
    // What the foot says, in one line (its accessible name).
    [[nodiscard]] QString text() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChatExportState _state;
    QTimer _delay;
};

} // namespace kavex
