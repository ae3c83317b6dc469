// SPDX-License-Identifier: MIT
#include "presentation/page/composer/InputField.h"

#include "presentation/page/composer/ImageAttachment.h"
#include "presentation/shared/OverlayScrollBar.h"
#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppTheme.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

namespace kavex {

namespace {

// Sizes a plain text field to its content, from one to seven lines, and passes submit and picture
// paste on as signals. Text changes run _onTextChanged, which enforces the length limit and then
// calls _updateHeight; a resize calls _updateHeight too, because the width decides how lines wrap.
// Colours are compared with the theme at each paint, so a theme change needs no separate notice.
int lineHeight() {
    return int(std::lround(AppTextStyles::body2Regular.lineHeight()));
}

} // namespace

InputField::InputField(QWidget* parent)
    : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setFont(AppTextStyles::body2Regular.font());
    setPlaceholderText(QStringLiteral("Ваш вопрос"));
    setAccessibleName(QStringLiteral("Ваш вопрос"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    document()->setDocumentMargin(0);
    // With a line height of 20, say, (40 - 20) / 2 = 10 goes above and below, and one line fills
    // the 40-pixel minimum.
    const int vertical = (kMinHeight - lineHeight()) / 2;
    setViewportMargins(0, vertical, kRightPadding, vertical);
    _applyColours();
    // _updateHeight uses _overlay without a null check, so the bar must be attached before the
    // first call below.
    _overlay = OverlayScrollBar::attach(this);
    _overlay->setAllowed(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &InputField::_onTextChanged);
    _updateHeight();
}

void InputField::_applyColours() {
    const QColor text = AppTheme::colorsOf(this).textDark;
    const QColor placeholder = AppTheme::rolesOf(this).textMuted;
    QPalette colours = palette();
    // This runs inside paintEvent, and a palette change leads to another paint. Stopping when the
    // colours already match lets that cycle end.
    if (colours.color(QPalette::Text) == text &&
        colours.color(QPalette::PlaceholderText) == placeholder &&
        colours.color(QPalette::Base) == QColor(Qt::transparent)) {
        return;
    }
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::PlaceholderText, placeholder);
    setPalette(colours);
}

void InputField::paintEvent(QPaintEvent* event) {
    _applyColours();
    QPlainTextEdit::paintEvent(event);
}

void InputField::keyPressEvent(QKeyEvent* event) {
    // Shift+Enter and the keypad's Enter break the line as in any multi-line field.
    if (event->modifiers().testFlag(Qt::ShiftModifier) || event->key() != Qt::Key_Return) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Repeats of a held key are accepted too but do nothing, so holding Enter submits once and
    // adds no line breaks.
    event->accept();
    if (!event->isAutoRepeat()) {
        Q_EMIT submitRequested();
    }
}

bool InputField::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText() ||
           image_attachment::offerFor(*source) == image_attachment::Offer::copy;
}

void InputField::insertFromMimeData(const QMimeData* source) {
    // Text without image data goes straight to insertion. Data with both tries the picture first
    // and falls back to the text when none is found.
    if (!source->hasText() || source->hasImage()) {
        if (auto picture = image_attachment::pictureIn(*source)) {
            Q_EMIT picturePasted(picture->bytes, picture->format);
            return;
        }
    }
    if (source->hasText()) {
        insertPlainText(source->text());
    }
}

void InputField::_onTextChanged() {
    const QString text = toPlainText();
    if (text.size() > kMaxLength) {
        QSignalBlocker block(this);
        // setPlainText moves the cursor to the start, so the position is saved first and put back
        // within the limit: 10050 becomes 10000.
        const int position = textCursor().position();
        setPlainText(text.left(kMaxLength));
        QTextCursor cursor = textCursor();
        cursor.setPosition(std::min(position, kMaxLength));
        setTextCursor(cursor);
        Q_EMIT textChanged();
    }
    _updateHeight();
}

// Counts lines after wrapping, not paragraphs: blocks of 3, 1 and 2 lines give 6. A block without
// laid-out lines counts as one, so an empty field still gives 1, and anything above 7 gives 7.
int InputField::visibleLines() const {
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    }
    return std::clamp(lines, 1, kMaxLines);
}

void InputField::_updateHeight() {
    // The bar appears only past the last visible line: with fewer lines the field grows
    // instead, and the document's own margins must not make a bar show for one line.
    int lines = 0;
    // Unlike visibleLines, this count may reach past the limit, which is how overflow is noticed.
    // It stops soon after, so a long text is not walked to its end.
    for (QTextBlock block = document()->begin(); block.isValid() && lines <= kMaxLines;
         block = block.next()) {
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    }
    _overlay->setAllowed(lines > kMaxLines);
    // With a line height of 20, one line gives 20 + 20 = 40, three give 80 and seven or more give
    // 160.
    const int height =
        std::max(kMinHeight, visibleLines() * lineHeight() + (kMinHeight - lineHeight()));
    if (height != _height) {
        _height = height;
        setFixedHeight(height);
        updateGeometry();
    } else if (this->height() != height) {
        // Covers a real height that differs from an unchanged _height, as in the constructor,
        // where _height already starts at the one-line value.
        setFixedHeight(height);
    }
}

void InputField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // A height set from here causes one more resize, which settles once the computed height
    // matches.
    _updateHeight();
}

QSize InputField::sizeHint() const {
    return {200, _height};
}

} // namespace kavex
