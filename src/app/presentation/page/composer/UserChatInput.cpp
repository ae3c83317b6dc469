// SPDX-License-Identifier: MIT
#include "presentation/page/composer/UserChatInput.h"

#include "presentation/notifications/FeedbackPopup.h"
#include "presentation/page/composer/AttachImageButton.h"
#include "presentation/page/composer/ImageActionsBar.h"
#include "presentation/page/composer/ImageAttachment.h"
#include "presentation/page/composer/ImageInputThumbnail.h"
#include "presentation/page/composer/InputField.h"
#include "presentation/page/composer/SendButton.h"
#include "presentation/shared/TabOrder.h"
#include "presentation/theme/AppTheme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QUuid>
#include <QVBoxLayout>

namespace kavex {

namespace ia = image_attachment;

namespace {

// The rounded frame around the field.
class InputBox : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppTheme::rolesOf(this).border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                                UserChatInput::kBoxRadius, UserChatInput::kBoxRadius);
    }
};

// A gap made as a widget can be hidden together with what it separates, which plain layout spacing
// cannot. It has no parent until a layout adopts it.
QWidget* spacer(int height) {
    auto* space = new QWidget;
    space->setFixedHeight(height);
    return space;
}

} // namespace

// The parts are created without a parent and get one through the layouts. Enter, the send button
// and the prompt chips all end in sendMessage, and a pasted picture goes through attachPicture. A
// chosen picture is not stored here: imageChosen goes out, and the thumbnail appears once
// setChatState brings the image back.
UserChatInput::UserChatInput(QWidget* modelSwitcher, QWidget* parent)
    : QWidget(parent)
    , _box(new InputBox)
    , _field(new InputField)
    , _send(new SendButton)
    , _attach(new AttachImageButton)
    , _thumbnail(new ImageInputThumbnail)
    , _thumbnailSpace(spacer(8))
    , _actionsSpace(spacer(ImageActionsBar::kSpaceBelow)) {
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(kSidePadding, kTopSpace, kSidePadding, 0);
    _column->setSpacing(0);

    auto* switcherRow = new QHBoxLayout;
    switcherRow->setContentsMargins(0, 0, 0, 0);
    switcherRow->setSpacing(8);
    if (modelSwitcher) {
        switcherRow->addWidget(modelSwitcher, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Holds the row at its height even without a model switcher, and takes the spare width so that
    // the switcher stays at the left.
    auto* filler = new QWidget;
    filler->setFixedHeight(kSwitcherRowHeight);
    switcherRow->addWidget(filler, 1);
    _column->addLayout(switcherRow);
    _column->addWidget(spacer(kSwitcherRowSpace));
    _column->addWidget(_actionsSpace); // the strip goes above this when shown
    _actionsSpace->hide();

    auto* boxColumn = new QVBoxLayout(_box);
    // The right margin is 0 because the send button carries its own blank space on that side.
    boxColumn->setContentsMargins(10, 12, 0, 12);
    boxColumn->setSpacing(0);
    boxColumn->addWidget(_thumbnail, 0, Qt::AlignLeft);
    boxColumn->addWidget(_thumbnailSpace);
    auto* inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(0, 0, 0, 0);
    inputRow->setSpacing(0);
    inputRow->addWidget(_attach, 0, Qt::AlignBottom);
    inputRow->addSpacing(8);
    inputRow->addWidget(_field, 1, Qt::AlignBottom);
    inputRow->addWidget(_send, 0, Qt::AlignBottom);
    boxColumn->addLayout(inputRow);
    _column->addWidget(_box);
    _column->addWidget(spacer(kBoxSpaceBelow));

    connect(_field, &InputField::submitRequested, this,
            [this] { sendMessage(_field->toPlainText()); });
    // Whether the text is empty decides both the prompt strip and the look of the send button, so
    // each edit refreshes them.
    connect(_field, &QPlainTextEdit::textChanged, this, &UserChatInput::_refresh);
    connect(_field, &InputField::picturePasted, this, &UserChatInput::attachPicture);
    connect(_send, &SendButton::sendRequested, this,
            [this] { sendMessage(_field->toPlainText()); });
    connect(_send, &SendButton::stopRequested, this, &UserChatInput::stopRequested);
    connect(_attach, &AttachImageButton::imageChosen, this, &UserChatInput::imageChosen);
    connect(_thumbnail, &ImageInputThumbnail::removeRequested, this, &UserChatInput::imageCleared);
    setImageInputAllowed(false);
    setProfileLoaded(false);
    _refresh();
}

void UserChatInput::setChatState(const ChatState& state) {
    // Compared before _state is overwritten. Only the change from in progress to idle gives focus
    // back to the field, which sendMessage took away; other updates leave focus alone.
    const bool finished = _state.inProgress && !state.inProgress;
    _state = state;
    _refresh();
    if (finished) {
        _field->setFocus();
    }
}

void UserChatInput::setImageInputAllowed(bool allowed) {
    _attach->setVisible(allowed);
}

void UserChatInput::setProfileLoaded(bool loaded) {
    _profileLoaded = loaded;
    // Until the profile is loaded, mouse events pass the field by.
    _field->setAttribute(Qt::WA_TransparentForMouseEvents, !loaded);
    // Focus is taken once, on the first load, so a later call does not pull it away from wherever
    // the user is.
    if (loaded && !_focusRequested) {
        _focusRequested = true;
        _field->setFocus();
    }
}

void UserChatInput::setQuickPrompts(const QStringList& prompts) {
    // Prompts that were never set differ even from an empty list, so the first call always goes
    // on.
    if (_prompts == prompts) {
        return;
    }
    _prompts = prompts;
    // The bar cannot change its chips, so an existing one is replaced. If none was built yet,
    // _refresh builds it when first needed.
    if (_actions) {
        delete _actions;
        _actions = nullptr;
        _buildActions();
    }
    _refresh();
}

// Needs _prompts to be set, since it is dereferenced here; both callers see to that.
void UserChatInput::_buildActions() {
    _actions = new ImageActionsBar(*_prompts);
    connect(_actions, &ImageActionsBar::actionTriggered, this, &UserChatInput::sendMessage);
    // Inserting at the gap's own index pushes the gap down, which puts the strip directly above
    // it.
    _column->insertWidget(_column->indexOf(_actionsSpace), _actions);
    // Built after the rest of the window, it would come last for Tab: it follows the field.
    placeInTabOrderAfter(_box, _actions);
}

bool UserChatInput::validateInput() const {
    // A picture alone is enough to send; text made only of spaces is not.
    return !_field->toPlainText().trimmed().isEmpty() || _state.image.has_value();
}

void UserChatInput::sendMessage(const QString& text) {
    // The check looks at the field and the picture, not at the text argument. A chip's prompt
    // arrives while the field is empty and passes because the strip is shown only with a picture.
    if (_state.inProgress || !validateInput()) {
        return;
    }
    const QString trimmed = text.trimmed();
    // Emptied before the signal goes out, so receivers already find the field clear; the message
    // travels in trimmed.
    _field->clear();
    // Drops focus from whichever widget of the application has it, not just the field.
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    Q_EMIT sendRequested(trimmed);
}

bool UserChatInput::attachPicture(const QByteArray& bytes, const QString& format) {
    // Re-encoding comes before the size check, so the 5 MiB limit applies to the JPEG. A larger
    // source can still pass if compress accepts it and the result is small enough.
    const auto compressed = ia::compress(bytes);
    if (!compressed) {
        showErrorFeedbackPopup(this, QString::fromUtf16(ia::kFormatError));
        return false;
    }
    if (!ia::isAllowedLength(compressed->size())) {
        showErrorFeedbackPopup(this, QString::fromUtf16(ia::kSizeError));
        return false;
    }
    Q_EMIT imageChosen(*compressed,
                       QUuid::createUuid().toString(QUuid::WithoutBraces) + u'.' + format);
    return true;
}

// Derives what is shown from _state, the field's text and _prompts, so whatever changes one of
// them has to end up here. Repeated calls with nothing changed are harmless.
void UserChatInput::_refresh() {
    const bool hasImage = _state.image.has_value();
    _thumbnail->setVisible(hasImage);
    _thumbnailSpace->setVisible(hasImage);
    if (hasImage) {
        _thumbnail->setImageBytes(_state.image->image);
    }
    // Needs a picture, an empty field and known prompts: typing the first character hides the
    // strip, and deleting it brings the strip back.
    const bool strip = hasImage && _field->toPlainText().isEmpty() && _prompts;
    if (strip && !_actions) {
        _buildActions(); // the strip waits for the first picture
    }
    if (_actions) {
        _actions->setVisible(strip);
    }
    _actionsSpace->setVisible(strip);
    _send->setInProgress(_state.inProgress);
    // Set even during an answer, where the button stays active as a stop control; it takes effect
    // once progress ends.
    _send->setDisabledLook(!validateInput());
}

} // namespace kavex
