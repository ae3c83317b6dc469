// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/controllers/ChatState.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace kavex {

class AttachImageButton;
class ImageActionsBar;
class ImageInputThumbnail;
class InputField;
class SendButton;

// The composer under the conversation: the model switcher's row, the quick prompts for a
// picture, the attached picture's preview and the field with its buttons. It shows what
// it is told and asks for sends, stops and pictures through signals; checks that refuse
// a picture show an error toast.
class UserChatInput : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSidePadding = 16;
    static constexpr int kTopSpace = 8;
    static constexpr int kSwitcherRowHeight = 36;
    static constexpr int kSwitcherRowSpace = 12;
    static constexpr int kBoxRadius = 16;
    static constexpr int kBoxSpaceBelow = 20;

    explicit UserChatInput(QWidget* modelSwitcher = nullptr, QWidget* parent = nullptr);

    void setChatState(const ChatState& state);
    // The selected model accepts pictures.
    void setImageInputAllowed(bool allowed);
    // The profile has loaded: the field takes pointer input, and takes focus the first time.
    void setProfileLoaded(bool loaded);
    void setQuickPrompts(const QStringList& prompts);

    [[nodiscard]] bool validateInput() const;
    // Does nothing while an answer is generated or when there is nothing to send.
    void sendMessage(const QString& text);
    // A dropped or pasted picture: re-encoded and checked like a picked one.
    bool attachPicture(const QByteArray& bytes, const QString& format);

    [[nodiscard]] InputField* field() const { return _field; }
    [[nodiscard]] SendButton* sendButton() const { return _send; }
    [[nodiscard]] AttachImageButton* attachButton() const { return _attach; }
    [[nodiscard]] ImageInputThumbnail* thumbnail() const { return _thumbnail; }
    // Shown only while a picture is attached and the field is empty; none until it is first
    // needed.
    [[nodiscard]] ImageActionsBar* actionsBar() const { return _actions; }

signals:
    void sendRequested(const QString& text);
    void stopRequested();
    void imageChosen(const QByteArray& bytes, const QString& fileName);
    void imageCleared();

private:
    void _refresh();
    void _buildActions();

    ChatState _state;
    bool _profileLoaded = false;
    bool _focusRequested = false;
    QWidget* _box;
    InputField* _field;
    SendButton* _send;
    AttachImageButton* _attach;
    ImageInputThumbnail* _thumbnail;
    QWidget* _thumbnailSpace;
    // None until the quick prompts are first given.
    std::optional<QStringList> _prompts;
    ImageActionsBar* _actions = nullptr;
    QWidget* _actionsSpace;
    QVBoxLayout* _column;
};

} // namespace kavex
