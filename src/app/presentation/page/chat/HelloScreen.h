// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QVariantAnimation;
class QGraphicsOpacityEffect;

namespace kavex {

// Greets the user while no conversation is open; fades in each time it is shown.
class HelloScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSidePadding = 16;
    static constexpr int kTopSpace = 52;
    static constexpr int kLogoHeight = 72;
    static constexpr int kLogoSpace = 32;
    static constexpr int kBottomSpace = 16;
    static constexpr int kFadeMs = 200;

    explicit HelloScreen(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGraphicsOpacityEffect* _effect;
    QVariantAnimation* _fade;
};

} // namespace kavex
