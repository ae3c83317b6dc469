// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace kavex {

namespace imageio {
class ImageService;
}

class Chat;
class FindBar;
class ChatCubit;
class GptModelSwitcher;
class GptModelsCubit;
class HistoryCubit;
class MacosDrawerCubit;
class UserChatInput;
class UserCubit;

// The conversation column of the main page: the spinner, the greeting or the open chat
// above the composer, at most 800 wide and centred, with the picture drop target over all
// of it. Binds the screen's parts to the controllers.
class ChatScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kConversationMaxWidth = 800;

    enum class Area { spinner, hello, chat };

    ChatScreen(ChatCubit& chat, GptModelsCubit& models, UserCubit& user, HistoryCubit& history,
               MacosDrawerCubit* drawer = nullptr, QWidget* parent = nullptr);

    [[nodiscard]] Area area() const { return _area; }
    [[nodiscard]] Chat* chat() const { return _chatView; }
    [[nodiscard]] UserChatInput* composer() const { return _composer; }
    [[nodiscard]] GptModelSwitcher* modelSwitcher() const { return _switcher; }
    // None until find is first opened: the bar is built then, not with the screen.
    [[nodiscard]] FindBar* findBar() const { return _findBar; }
    // Opens the find bar over the open conversation; nothing while no chat is open.
    bool openFind();

private:
    // Gives the answers the window's palette, now and whenever the theme turns.
    void _styleAnswers();
    void _updateArea();
    void _showModels();
    // Drops the find bar's marks and list when the conversation goes.
    void _releaseFind();
    // Fetches pictures known only by their address for the image viewer.
    [[nodiscard]] imageio::ImageService* _imageService();

    ChatCubit& _chat;
    GptModelsCubit& _models;
    UserCubit& _user;
    HistoryCubit& _history;
    QPointer<MacosDrawerCubit> _drawer;
    QStackedLayout* _stack;
    QWidget* _spinner;
    QWidget* _hello;
    Chat* _chatView = nullptr;
    bool _followsTheme = false;
    bool _answersDark = false;
    UserChatInput* _composer;
    GptModelSwitcher* _switcher;
    imageio::ImageService* _pictures = nullptr;
    Area _area = Area::spinner;
    FindBar* _findBar = nullptr;
};

} // namespace kavex
