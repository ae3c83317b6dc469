// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace kavex {

class ControllerProvider;
class DrawerToggle;
class FullScreenWatcher;
class HoverButton;
class MacosDrawerCubit;

// The title bar of the chat area: the drawer toggle with the new-chat button that appears
// as the drawer closes, the logo on wide bars, and the settings button.
class MacosChatAppbar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 52;
    static constexpr int kIconSize = 24;
    static constexpr int kGroupGap = 24;
    static constexpr int kSidePadding = 16;
    static constexpr int kLogoAboveWidth = 600; // the logo shows on bars wider than this
    static constexpr int kLogoHeight = 32;
    static constexpr int kLogoGap = 10;
    static constexpr int kLetteringHeight = 18;
    static constexpr int kLogoFadeMs = 200;

    explicit MacosChatAppbar(ControllerProvider& controllers, QWidget* parent = nullptr);
    ~MacosChatAppbar() override;

    // State, for tests and screenshots.
    [[nodiscard]] int groupInset() const;
    [[nodiscard]] double newChatOpacity() const;
    [[nodiscard]] bool showsLogo() const { return _logoWanted; }
    [[nodiscard]] bool isFullScreen() const { return _fullScreen; }
    [[nodiscard]] QWidget* menuGroup() const;
    [[nodiscard]] HoverButton* newChatButton() const { return _newChat; }
    [[nodiscard]] HoverButton* settingsButton() const { return _settings; }
    [[nodiscard]] QWidget* logo() const { return _logo; }

    void setFullScreen(bool fullScreen);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _relayout();
    void _startNewChat();
    void _openSettings();
    void _updateLogo();

    ControllerProvider& _controllers;
    MacosDrawerCubit& _drawer;
    DrawerToggle* _group;
    HoverButton* _newChat;
    QGraphicsOpacityEffect* _newChatEffect;
    QWidget* _logo;
    QGraphicsOpacityEffect* _logoEffect;
    QVariantAnimation* _logoFade;
    HoverButton* _settings;
    QPointer<FullScreenWatcher> _fullScreenWatcher;
    bool _fullScreen = false;
    bool _logoWanted = false;
};

} // namespace kavex
