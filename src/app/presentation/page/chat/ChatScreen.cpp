// SPDX-License-Identifier: MIT
#include "presentation/page/chat/ChatScreen.h"

#include "platform/imageio/ImageService.h"
#include "presentation/controllers/ChatCubit.h"
#include "presentation/controllers/ChatHistorySync.h"
#include "presentation/controllers/GptModelsCubit.h"
#include "presentation/controllers/HistoryCubit.h"
#include "presentation/controllers/MacosDrawerCubit.h"
#include "presentation/controllers/UserCubit.h"
#include "presentation/page/chat/Chat.h"
#include "presentation/page/chat/ConversationFind.h"
#include "presentation/page/chat/FindBar.h"
#include "presentation/page/chat/HelloScreen.h"
#include "presentation/page/chat/MessageListView.h"
#include "presentation/page/chat/RenderedAnswerContent.h"
#include "presentation/page/composer/ImageDropRegion.h"
#include "presentation/page/composer/UserChatInput.h"
#include "presentation/page/dialogs/ImageViewerDialog.h"
#include "presentation/page/model_switcher/GptModelSwitcher.h"
#include "presentation/page/model_switcher/MacosModelSwitcherOverlay.h"
#include "presentation/shared/BundledFonts.h"
#include "presentation/shared/CustomProgressIndicator.h"
#include "presentation/shared/TabOrder.h"
#include "presentation/theme/AnswerStyles.h"
#include "presentation/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kavex {

namespace {

// Failures of these reach the user through the controllers' own toasts.
QCoro::Task<> swallow(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

void runDetached(QCoro::Task<> task) {
    (void)swallow(std::move(task));
}

} // namespace

ChatScreen::ChatScreen(ChatCubit& chat, GptModelsCubit& models, UserCubit& user,
                       HistoryCubit& history, MacosDrawerCubit* drawer, QWidget* parent)
    : QWidget(parent)
    , _chat(chat)
    , _models(models)
    , _user(user)
    , _history(history)
    , _drawer(drawer)
    , _switcher(new GptModelSwitcher) {
    auto* column = new QWidget;
    column->setMaximumWidth(kConversationMaxWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    _stack = new QStackedLayout;
    _spinner = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(_spinner);
    spinnerLayout->addWidget(new CustomProgressIndicator(Qt::black), 0, Qt::AlignCenter);
    _hello = new HelloScreen;
    // In the column first: a page added to a stack with no widget yet is shown as a window
    // of its own.
    columnLayout->addLayout(_stack, 1);
    _stack->addWidget(_spinner);
    _stack->addWidget(_hello);
    _composer = new UserChatInput(_switcher);
    _composer->setQuickPrompts(ChatCubit::quickPrompts());
    columnLayout->addWidget(_composer);

    auto* centred = new QWidget;
    auto* row = new QHBoxLayout(centred);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(column);
    auto* drop = new ImageDropRegion(centred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(drop);

    connect(drop, &ImageDropRegion::pictureDropped, _composer, &UserChatInput::attachPicture);
    connect(_composer, &UserChatInput::sendRequested, this,
            [this](const QString& text) { runDetached(_chat.sendMessage(text)); });
    connect(_composer, &UserChatInput::stopRequested, this, [this] { _chat.stopGeneration(); });
    connect(_composer, &UserChatInput::imageChosen, this,
            [this](const QByteArray& bytes, const QString& name) { _chat.saveImage(bytes, name); });
    connect(_composer, &UserChatInput::imageCleared, this, [this] { _chat.clearImage(); });
    connect(_switcher, &GptModelSwitcher::modelChosen, this, [this](const GptModel& model) {
        runDetached(_models.switchModelTo(model));
        _chat.clearImage();
    });

    connect(&_chat, &ChatCubit::stateChanged, this, [this] {
        _composer->setChatState(_chat.state());
        _updateArea();
        if (_findBar != nullptr && _findBar->isVisible()) {
            // After the conversation has taken the state.
            QMetaObject::invokeMethod(&_findBar->find(), &ConversationFind::refresh,
                                      Qt::QueuedConnection);
        }
    });
    connect(&_models, &GptModelsCubit::stateChanged, this, &ChatScreen::_showModels);
    connect(&_user, &UserCubit::stateChanged, this, [this] {
        _composer->setProfileLoaded(_user.state().isLoaded);
        _updateArea();
    });
    if (_drawer) {
        const auto follow = [this] {
            if (_drawer) {
                _switcher->setDrawerFraction(_drawer->state().animationValue);
            }
        };
        connect(_drawer, &MacosDrawerCubit::stateChanged, this, follow);
        follow();
    }
    _composer->setChatState(_chat.state());
    _composer->setProfileLoaded(_user.state().isLoaded);
    _showModels();
    _updateArea();
}

imageio::ImageService* ChatScreen::_imageService() {
    // The list and the viewer share it, so a picture the list fetched opens from its cache.
    if (_pictures == nullptr) {
        _pictures = new imageio::ImageService(this);
    }
    return _pictures;
}

void ChatScreen::_showModels() {
    const auto& selected = _models.state().selected;
    _switcher->setModels(_models.filteredModels(), selected);
    _composer->setImageInputAllowed(selected && selected->image);
}

void ChatScreen::_updateArea() {
    Area next = Area::chat;
    if (!_user.state().isLoaded) {
        next = Area::spinner;
    } else if (!_chat.chatActivated()) {
        next = Area::hello;
    } else if (_chat.state().chatLoading) {
        next = Area::spinner;
    }
    if (next == _area && (next != Area::chat || _chatView)) {
        return;
    }
    _area = next;
    // Leaving the chat drops its scroll state; the next one opens at its end.
    if (next != Area::chat && _chatView) {
        // Hidden with the focus inside, the conversation would pass the focus on as a Tab
        // press does and light the next control's keyboard ring.
        if (QWidget* focused = _chatView->focusWidget()) {
            focused->clearFocus();
        }
        _releaseFind();
        _stack->removeWidget(_chatView);
        _chatView->deleteLater();
        _chatView = nullptr;
    }
    switch (next) {
    case Area::spinner:
        _stack->setCurrentWidget(_spinner);
        break;
    case Area::hello:
        _stack->setCurrentWidget(_hello);
        break;
    case Area::chat:
        if (!_chatView) {
            _chatView = new Chat(&_chat);
            // Made with the view and gone with it: each chat shown starts the history
            // from an empty chat, as the view does.
            new ChatHistorySync(_chat, _history, _chatView);
            connect(_chatView, &Chat::pointerReleased, this, [] { closeModelSwitcherOverlay(); });
            _chatView->setImageViewer([this](const Message& message) {
                ImageViewerDialog::open(this, message, _imageService());
            });
            _chatView->list()->setImageService(_imageService());
            _stack->addWidget(_chatView);
            // Made after the composer, the view would come after it for Tab: the composer
            // goes after it, as it stands below it.
            placeInTabOrderAfter(_chatView, _composer);
            // Inside the themed window now: the answers take its palette.
            _styleAnswers();
        }
        _stack->setCurrentWidget(_chatView);
        if (_findBar != nullptr) {
            _findBar->setList(_chatView->list());
        }
        break;
    }
}

bool ChatScreen::openFind() {
    if (_area != Area::chat || !_chatView) {
        return false;
    }
    if (_findBar == nullptr) {
        _findBar = new FindBar(this);
        // Built last, it would come last for Tab: it goes before the conversation it covers.
        placeInTabOrderBefore(_chatView, _findBar);
    }
    _findBar->setList(_chatView->list());
    _findBar->open();
    return true;
}

void ChatScreen::_releaseFind() {
    if (_findBar != nullptr) {
        _findBar->close();
        _findBar->setList(nullptr);
    }
}

void ChatScreen::_styleAnswers() {
    AppTheme* theme = AppTheme::of(this);
    if (theme != nullptr && !_followsTheme) {
        _followsTheme = true;
        // Answers are laid out for a palette: they are built again when the theme turns
        // (at the middle of its animation), not on every step of it.
        connect(theme, &AppTheme::colorsChanged, this, [this, theme] {
            const bool dark = AppThemeRoles::darknessOf(theme->colors()) > 0.5;
            if (dark != _answersDark) {
                _styleAnswers();
            }
        });
    }
    if (!_chatView) {
        return;
    }
    _answersDark = AppThemeRoles::darknessOf(AppTheme::colorsOf(this)) > 0.5;
    // Answers are shown through the Markdown renderer: formulas, code, tables.
    _chatView->list()->setAnswerContentFactory([view = _chatView] {
        // Only answers set code in the monospace faces: they are read when the first is shown.
        registerBundledMonospaceFonts();
        return std::make_unique<RenderedAnswerContent>(
            AnswerStyles::fromPalette(AppTheme::colorsOf(view)));
    });
}

} // namespace kavex
