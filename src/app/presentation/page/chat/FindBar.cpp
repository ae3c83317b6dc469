// SPDX-License-Identifier: MIT
#include "presentation/page/chat/FindBar.h"

#include "presentation/page/chat/ConversationFind.h"
#include "presentation/page/chat/MessageListView.h"
#include "presentation/shared/AppControlLook.h"
#include "presentation/shared/HoverButton.h"
#include "presentation/shared/ThemedLabel.h"
#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kavex {

namespace {

constexpr int kIconSize = 18;
constexpr qreal kRadius = 12;
constexpr int kShadow = 3; // the soft edge under the card

} // namespace

// The search object starts without a list and is owned by the bar. Typing drives it through
// setQuery, and its changed signal comes back to _update, so the count and buttons follow every
// search, including those caused by scrolling or streaming.
FindBar::FindBar(QWidget* parent)
    : QWidget(parent)
    , _find(new ConversationFind(nullptr, this))
    , _field(new QLineEdit)
    , _count(new ThemedLabel(QStringLiteral("0 из 0"), &AppThemeRoles::textMuted))
    , _previous(HoverButton::withIcon(QStringLiteral("arrow-up"), kIconSize,
                                      QStringLiteral("Предыдущее совпадение")))
    , _next(HoverButton::withIcon(QStringLiteral("arrow-chewron"), kIconSize,
                                  QStringLiteral("Следующее совпадение")))
    , _close(HoverButton::withIcon(QStringLiteral("Close"), kIconSize,
                                   QStringLiteral("Закрыть поиск"))) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(kWidth, kHeight);
    setAccessibleName(QStringLiteral("Поиск в чате"));
    _field->setPlaceholderText(QStringLiteral("Найти в чате"));
    _field->setAccessibleName(QStringLiteral("Найти в чате"));
    _field->setFrame(false);
    applyAppLook(_field);
    // The field would otherwise get Return and Escape first; eventFilter turns them into moves and
    // closing.
    _field->installEventFilter(this);
    _count->setFont(AppTextStyles::captionRegular.font());
    _count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room is kept for the count so that the field does not change width with each digit until the
    // text outgrows it.
    _count->setMinimumWidth(56);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4 + kShadow / 2, 8, 4 + kShadow / 2);
    row->setSpacing(2);
    row->addWidget(_field, 1);
    row->addWidget(_count);
    row->addSpacing(4);
    row->addWidget(_previous);
    row->addWidget(_next);
    row->addWidget(_close);

    connect(_field, &QLineEdit::textChanged, _find, &ConversationFind::setQuery);
    connect(_find, &ConversationFind::changed, this, &FindBar::_update);
    connect(_previous, &QAbstractButton::clicked, this, &FindBar::previous);
    connect(_next, &QAbstractButton::clicked, this, &FindBar::next);
    connect(_close, &QAbstractButton::clicked, this, &FindBar::close);
    if (parent) {
        // The bar is not in its parent's layout, so it has to watch the parent's resizing to keep
        // its corner.
        parent->installEventFilter(this);
    }
    // A child that is not hidden explicitly would appear together with its parent.
    hide();
}

void FindBar::_place() {
    if (QWidget* over = parentWidget()) {
        // A narrow window narrows the bar rather than cutting it.
        const int width = std::clamp(over->width() - 2 * kMargin, kMinWidth, kWidth);
        setFixedWidth(width);
        move(std::max(0, over->width() - width - kMargin), kMargin);
    }
}

void FindBar::setList(MessageListView* list) {
    _find->setList(list);
    // Refreshing is needed even for the same list, which ConversationFind::setList ignores. A
    // hidden bar skips it, as close has emptied the query.
    if (isVisible()) {
        _find->refresh();
    }
}

QString FindBar::countText() const {
    return _count->text();
}

void FindBar::open() {
    _place();
    show();
    raise();
    _field->setFocus(Qt::ShortcutFocusReason);
    // Typing replaces the old query at once when the bar is opened again while showing.
    _field->selectAll();
    if (!_field->text().isEmpty()) {
        // Typing has normally passed this text on already, and setQuery drops an equal query, so
        // opening an open bar keeps the current match.
        _find->setQuery(_field->text());
    }
}

void FindBar::close() {
    // Closing twice must not emit closed again or move the focus.
    if (isHidden()) {
        return;
    }
    // Read before hiding, because Qt moves the focus off a widget that is hidden.
    const bool hadFocus = _field->hasFocus();
    // Clearing a filled field already sends an empty query through textChanged; the clear that
    // follows also resets the search when the field was empty.
    _field->clear();
    _find->clear();
    hide();
    if (hadFocus && parentWidget()) {
        // The focus goes to the parent rather than to whichever control comes next for Tab.
        parentWidget()->setFocus(Qt::OtherFocusReason);
    }
    emit closed();
}

void FindBar::next() {
    _find->next();
}

void FindBar::previous() {
    _find->previous();
}

void FindBar::_update() {
    _count->setText(_find->countText());
    _previous->setEnabled(_find->count() > 0);
    _next->setEnabled(_find->count() > 0);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // The event is not consumed: the parent still handles its own resize.
        _place();
    }
    if (watched == _field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift reverses each of the three keys below, so Shift+F3 goes back just as Shift+Return
        // does.
        const bool back = key->modifiers().testFlag(Qt::ShiftModifier);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F3:
            back ? previous() : next();
            // Consumed, so the field does not act on Return as well or pass the key on to its
            // parents.
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppThemeData& colours = AppTheme::colorsOf(this);
    const AppThemeRoles roles = AppThemeRoles::of(colours);
    // The bottom is raised by the shadow's depth plus one pixel, so the lowest shadow copy, moved
    // down by 3, still fits in the widget.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1 - kShadow);
    // A faint shadow below, so the card reads over text.
    for (int i = kShadow; i > 0; --i) {
        // The three copies overlap: just under the card all three add up, and at the lowest pixel
        // only one is left, which makes the edge fade out.
        QColor shade = Qt::black;
        shade.setAlphaF(0.05);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(card.translated(0, i), kRadius, kRadius);
    }
    // Drawn last, the opaque card covers the shadow copies except for the strip below it.
    painter.setBrush(colours.backgroundWhite);
    painter.setPen(QPen(roles.border, 1));
    painter.drawRoundedRect(card, kRadius, kRadius);
}

} // namespace kavex
