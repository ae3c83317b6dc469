// SPDX-License-Identifier: MIT
#include "presentation/page/chat/AiMessage.h"

#include "presentation/page/chat/ChatStyle.h"
#include "presentation/page/chat/ResponseLoader.h"
#include "presentation/shared/AppLogo.h"
#include "presentation/shared/SvgIcon.h"

#include <QPainter>

namespace kavex {

using namespace chat_style;

// Lays out, paints and hit-tests one answer of the conversation: a logo, a column of content
// supplied from outside, and sometimes a row of buttons under it. The setters only record what
// changed and mark the layout stale; the next layout hands the text to the content and computes
// the rectangles that painting, hit testing and search boxes then read. So layout has to run after
// a change before those results fit the new text. Points and clips are shifted by the content's
// top left on their way in, and search boxes on their way out.
AiMessage::AiMessage(const Message& message, std::unique_ptr<AnswerContent> content)
    : MessageItem(Kind::answer, message.id)
    , _content(std::move(content)) {
    setMessage(message);
}

void AiMessage::setMessage(const Message& message) {
    if (message.message != _text) {
        // A growing answer changes only its content; the dots turning into text, everything.
        _wholeChanged = _wholeChanged || _text.isEmpty() != message.message.isEmpty();
        _text = message.message;
        // The content parses when it is laid out: an answer out of view costs nothing.
        _contentBehind = true;
        // No real width equals -1, so needsLayout turns true and layout skips its early return.
        // _laidOutWidth keeps the old value, which lets layout tell a forced pass from a real
        // change of width.
        _width = -1;
        forgetEstimate();
    }
    if (message.hasActionButtons != _hasActionButtons) {
        _hasActionButtons = message.hasActionButtons;
        _width = -1;
        forgetEstimate();
        _wholeChanged = true;
    }
}

// The flags decide whether the button row exists, and with it the entry's height, so a change
// costs a new layout and a full repaint. Equal flags cost nothing.
void AiMessage::setFlags(Flags flags) {
    if (flags != _flags) {
        _flags = flags;
        _width = -1;
        forgetEstimate();
        _wholeChanged = true;
    }
}

QString AiMessage::actionLabel(ItemControl control) {
    switch (control) {
    case ItemControl::copy:
        return QStringLiteral("Копировать ответ");
    case ItemControl::copyMarkdown:
        return QStringLiteral("Копировать как Markdown");
    case ItemControl::thumbsDown:
        return QStringLiteral("Плохой ответ");
    default:
        return {};
    }
}

// All three must hold: a last answer that is still in progress has no row, and neither has a
// finished one that is no longer last.
bool AiMessage::showsActionRow() const {
    return !_flags.inProgress && _flags.isLast && _hasActionButtons;
}

qreal AiMessage::layout(qreal width) {
    if (width == _width) {
        return _height;
    }
    // The text must reach the content before it is measured. Several fragments arriving between
    // two layouts cost one setText call.
    if (_contentBehind) {
        _content->setText(_text);
        _contentBehind = false;
    }
    _wholeChanged = _wholeChanged || width != _laidOutWidth;
    _width = width;
    _laidOutWidth = width;
    const qreal left = kLogoSize + kLogoSpace;
    // The floor of 1 keeps the column width positive when the entry is narrower than the logo and
    // its gap.
    const qreal columnWidth = std::max<qreal>(1, width - left);
    qreal contentHeight;
    if (_text.isEmpty()) {
        contentHeight = ResponseLoader::size().height();
        _selectableRect = QRectF(left, 0, columnWidth, 0);
    } else {
        contentHeight = _content->layout(columnWidth);
        _selectableRect = QRectF(left, 0, columnWidth, contentHeight);
    }
    const qreal columnHeight = _columnHeight(contentHeight);
    // A null rectangle means the button is not shown: draw skips it and hitTest never matches it.
    // Clearing all three first keeps buttons of an earlier layout from lingering.
    _copyRect = {};
    _copyMarkdownRect = {};
    _thumbsRect = {};
    if (showsActionRow()) {
        const qreal button = kActionIconSize + 2 * kActionButtonPadding;
        const qreal y = contentHeight + kActionRowSpace;
        _copyRect = QRectF(left, y, button, button);
        _copyMarkdownRect = _copyRect.translated(button + kActionButtonSpace, 0);
        if (_flags.canSendFeedback) {
            _thumbsRect = QRectF(_copyMarkdownRect.right() + kActionButtonSpace, y, button, button);
        }
    }
    const qreal rowHeight = std::max<qreal>(kLogoSize, columnHeight);
    if (_text.isEmpty()) {
        // An empty answer centres the logo and the dots on one line.
        const qreal dy = (rowHeight - contentHeight) / 2;
        // With a row 40 high and dots 10 high, dy is 15, leaving 15 above and below.
        _selectableRect.translate(0, dy);
        _logoRect = QRectF(0, (rowHeight - kLogoSize) / 2, kLogoSize, kLogoSize);
    } else {
        _logoRect = QRectF(0, 0, kLogoSize, kLogoSize);
    }
    _height = rowHeight + kEntrySpacing;
    // The content says what of it changed; the action row and spacing below it follow.
    const qreal contentChanged = _text.isEmpty() ? 0 : _content->takeChangedTop();
    // The minimum keeps the topmost change of earlier layouts too. Content changed from 120 down
    // in a column starting at 0 gives 120, while a whole change gives 0. The content is asked even
    // then, so that its next answer counts from this layout.
    _changedTop = std::min(_changedTop, _wholeChanged ? 0 : _selectableRect.top() + contentChanged);
    _wholeChanged = false;
    return _height;
}

// Shared by layout and estimatedHeight, so both reserve the same space for the button row.
qreal AiMessage::_columnHeight(qreal contentHeight) const {
    if (!showsActionRow()) {
        return contentHeight;
    }
    return contentHeight + kActionRowSpace + kActionIconSize + 2 * kActionButtonPadding;
}

// Follows the same sums as layout but passes _text along, since the content may not have received
// it yet.
qreal AiMessage::estimatedHeight(qreal width) const {
    const qreal columnWidth = std::max<qreal>(1, width - kLogoSize - kLogoSpace);
    const qreal contentHeight = _text.isEmpty() ? ResponseLoader::size().height()
                                                : _content->estimateHeight(_text, columnWidth);
    return std::max<qreal>(kLogoSize, _columnHeight(contentHeight)) + kEntrySpacing;
}

void AiMessage::draw(QPainter& painter, const ItemPaintContext& context) const {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    AppLogo::paint(painter, _logoRect.toRect());
    if (_text.isEmpty()) {
        const QSizeF loader = ResponseLoader::size();
        // Taking the spacing off _height gives back the row height, so the dots share the logo's
        // centre line. A negative first-shown time counts as 0.
        ResponseLoader::paint(
            painter,
            QPointF(_selectableRect.left(), (_height - kEntrySpacing - loader.height()) / 2),
            context.nowMs - std::max<qint64>(0, firstShownMs()));
    } else {
        _content->paint(painter, _selectableRect.topLeft(),
                        context.clip.translated(-_selectableRect.topLeft()), context.selection);
    }
    const auto button = [&](const QRectF& rect, ItemControl control, const QString& icon) {
        if (rect.isNull()) {
            return;
        }
        if (context.hovered == control) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(kActionHoverColor));
            painter.drawRoundedRect(rect, kActionHoverRadius, kActionHoverRadius);
        }
        // The inset undoes the padding added in layout, leaving a square of kActionIconSize for
        // the icon.
        SvgIcon::paint(painter, icon,
                       rect.adjusted(kActionButtonPadding, kActionButtonPadding,
                                     -kActionButtonPadding, -kActionButtonPadding),
                       context.colours.textIconprimary);
    };
    button(_copyRect, ItemControl::copy, QStringLiteral("copy"));
    button(_copyMarkdownRect, ItemControl::copyMarkdown, QStringLiteral("copy-markdown"));
    button(_thumbsRect, ItemControl::thumbsDown, QStringLiteral("thumb-down"));
}

std::optional<QStringList> AiMessage::searchTexts() const {
    // Nothing means the texts are not known until a layout; an empty list means there is no text
    // to search.
    if (_width < 0 || _contentBehind) {
        return std::nullopt;
    }
    return _text.isEmpty() ? QStringList() : _content->searchTexts();
}

std::vector<QRectF> AiMessage::rangeRects(int part, int from, int to) const {
    std::vector<QRectF> rects =
        _text.isEmpty() ? std::vector<QRectF>{} : _content->rangeRects(part, from, to);
    for (QRectF& rect : rects) {
        rect.translate(_selectableRect.topLeft());
    }
    return rects;
}

ItemHit AiMessage::hitTest(QPointF local) const {
    if (_copyRect.contains(local)) {
        return {ItemControl::copy, {}};
    }
    if (_copyMarkdownRect.contains(local)) {
        return {ItemControl::copyMarkdown, {}};
    }
    if (_thumbsRect.contains(local)) {
        return {ItemControl::thumbsDown, {}};
    }
    if (_selectableRect.contains(local) && !_text.isEmpty()) {
        const QPointF inContent = local - _selectableRect.topLeft();
        // Links are asked for first because clickableAt may also be true over a link, which would
        // then be reported as a copy button.
        const QString link = _content->linkAt(inContent);
        if (!link.isEmpty()) {
            return {ItemControl::link, link};
        }
        if (_content->clickableAt(inContent)) {
            return {ItemControl::codeCopy, {}}; // a control: the hand, not the text cursor
        }
        return {ItemControl::content, {}};
    }
    return {};
}

void AiMessage::setPressedAt(std::optional<QPointF> local) {
    _content->setPressedAt(local ? std::optional(*local - _selectableRect.topLeft())
                                 : std::nullopt);
}

bool AiMessage::scrollsContentAt(QPointF local) const {
    return !_text.isEmpty() && _selectableRect.contains(local) &&
           _content->scrollsAt(local - _selectableRect.topLeft());
}

bool AiMessage::scrollContent(QPointF local, qreal dx) {
    return !_text.isEmpty() && _content->scrollAt(local - _selectableRect.topLeft(), dx);
}

bool AiMessage::clickContent(QPointF local) {
    return _content->click(local - _selectableRect.topLeft());
}

} // namespace kavex
