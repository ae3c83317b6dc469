// SPDX-License-Identifier: MIT
#include "presentation/page/history/HistoryList.h"

#include "application/extensions/ChatDateSections.h"
#include "presentation/page/history/BouncingScrollArea.h"
#include "presentation/page/history/ChatItem.h"
#include "presentation/page/history/HistoryStyle.h"
#include "presentation/shared/AppControlLook.h"
#include "presentation/shared/OverlayScrollBar.h"
#include "presentation/shared/SvgIcon.h"
#include "presentation/shared/ThemedLabel.h"
#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppTheme.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kavex {

namespace {

// Keeps the chats, the search text and the selected id, and derives the visible headings and rows
// from them. New chats, a new clock or an edit in the search field lead to _rebuild, which
// filters, groups by date and makes all rows afresh; a new selection only updates the rows that
// exist. Row signals are passed on as the list's own, so users of the list never need to connect
// to a row. The search icon follows the theme separately.
constexpr int kSearchIconSize = 20;
constexpr char kHeadingProperty[] = "kavexHeading";

// Has no parent yet; the layout it is added to gives it one.
QLabel* mutedLabel(const QString& text) {
    auto* label = new ThemedLabel(text, &AppThemeRoles::drawerMuted);
    label->setFont(history_style::mutedCaptionFont());
    return label;
}

} // namespace

// _rowsLayout is built on _rows, and members are initialised in the order of their declaration, so
// _rows has to stay declared before it. The other widgets get their parent when they enter the
// column or the scroll area.
HistoryList::HistoryList(QWidget* parent)
    : QWidget(parent)
    , _clock([] { return QDateTime::currentDateTime(); })
    , _search(new QLineEdit)
    , _empty(mutedLabel(QStringLiteral("Ничего не найдено.")))
    , _scroll(new BouncingScrollArea)
    , _rows(new QWidget)
    , _rowsLayout(new QVBoxLayout(_rows)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _search->setPlaceholderText(QStringLiteral("Поиск"));
    _search->setAccessibleName(QStringLiteral("Поиск"));
    // The stock clear button's bitmap loads every image plugin, about a megabyte; the button
    // shows only over text, so it is made with the first text.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty() && !_search->isClearButtonEnabled()) {
            _search->setClearButtonEnabled(true);
            // Qt's clear button has no words of its own for a screen reader.
            if (auto* clear = _search->findChild<QAction*>(u"_q_qlineeditclearaction"_qs)) {
                clear->setText(QStringLiteral("Очистить поиск"));
            }
        }
    });
    applyAppLook(_search);
    // Added with an empty icon, which _tintSearchIcon fills, so the action has to exist before
    // that call.
    _searchIcon = _search->addAction(QIcon(), QLineEdit::LeadingPosition);
    _tintSearchIcon();
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(history_style::kHorizontalMargin, 0,
                                  history_style::kHorizontalMargin, 0);
    searchRow->addWidget(_search);
    column->addLayout(searchRow);

    _empty->setContentsMargins(history_style::kHorizontalMargin, history_style::kHeadingTop,
                               history_style::kHorizontalMargin, 0);
    column->addWidget(_empty);

    _rowsLayout->setContentsMargins(0, 0, 0, 0);
    _rowsLayout->setSpacing(0);
    _scroll->setWidget(_rows);
    // Lets the rows take the width of the view, which their eliding relies on.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The hidden bar still holds the range and value that BouncingScrollArea reads.
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows take the keyboard (and scroll into view with it); the area is no stop.
    _scroll->setFocusPolicy(Qt::NoFocus);
    OverlayScrollBar::attach(_scroll);
    column->addWidget(_scroll, 1);

    connect(_search, &QLineEdit::textChanged, this, [this] { _rebuild(); });
    _rebuild();
}

void HistoryList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    AppTheme* theme = AppTheme::of(this);
    // The list can be shown many times; the flag keeps it to one connection.
    if (theme != nullptr && !_followsTheme) {
        _followsTheme = true;
        connect(theme, &AppTheme::colorsChanged, this, &HistoryList::_tintSearchIcon);
    }
    // Catches a theme that differs from the one found during construction, or a colour change that
    // came before the connection.
    _tintSearchIcon();
}

void HistoryList::_tintSearchIcon() {
    const QColor tint = AppTheme::rolesOf(this).text;
    // _searchTint starts as an invalid colour, so the first call still draws the icon.
    if (tint == _searchTint) {
        return;
    }
    _searchTint = tint;
    _searchIcon->setIcon(
        QIcon(SvgIcon::pixmap(QStringLiteral("search"), QSizeF(kSearchIconSize, kSearchIconSize),
                              tint, devicePixelRatioF())));
}

void HistoryList::setChats(QList<ChatInfo> chats) {
    // An equal list keeps the present rows, and with them the focus and the hover.
    if (chats == _chats) {
        return;
    }
    _chats = std::move(chats);
    _rebuild();
}

void HistoryList::setSelectedChatId(std::optional<QString> id) {
    // Kept even when no row matches, so _rebuild can mark the chat once it appears again. Without
    // an id, every row is deselected.
    _selectedId = std::move(id);
    for (ChatItem* item : items()) {
        item->setSelected(_selectedId && item->chat().id == *_selectedId);
    }
}

void HistoryList::setClock(Clock clock) {
    _clock = std::move(clock);
    _rebuild();
}

QList<ChatItem*> HistoryList::items() const {
    // Rows waiting for deletion aren't found, as _rebuild has already taken them from _rows.
    return _rows->findChildren<ChatItem*>(Qt::FindDirectChildrenOnly);
}

QStringList HistoryList::shownRows() const {
    QStringList rows;
    for (int i = 0; i < _rowsLayout->count(); ++i) {
        // Null for the stretch at the end; both casts then give null and it is left out.
        QWidget* widget = _rowsLayout->itemAt(i)->widget();
        if (auto* item = qobject_cast<ChatItem*>(widget)) {
            rows << item->chat().name;
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            rows << QLatin1Char('[') + label->text() + QLatin1Char(']');
        }
    }
    return rows;
}

QList<ChatInfo> HistoryList::_filtered() const {
    const QString needle = _search->text().toLower();
    if (needle.isEmpty()) {
        return _chats;
    }
    QList<ChatInfo> matches;
    for (const ChatInfo& chat : _chats) {
        // Both sides are lowercased, so "ПЛАН" finds "план на лето".
        if (chat.name.toLower().contains(needle)) {
            matches << chat;
        }
    }
    return matches;
}

QLabel* HistoryList::_heading(const QString& text) const {
    QLabel* heading = mutedLabel(text);
    heading->setProperty(kHeadingProperty, true);
    heading->setContentsMargins(history_style::kHorizontalMargin, history_style::kHeadingTop,
                                history_style::kHorizontalMargin, history_style::kHeadingBottom);
    return heading;
}

void HistoryList::_rebuild() {
    // takeAt hands over the layout item but not the widget it holds, so each is disposed of
    // separately. The closing stretch has no widget and is only deleted as an item.
    while (QLayoutItem* old = _rowsLayout->takeAt(0)) {
        // Later: the rebuild may come from inside a row's own event handler.
        if (QWidget* widget = old->widget()) {
            widget->hide();
            // Takes the row out of items() and out of the arrow keys' walk at once, although its
            // deletion comes later.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete old;
    }
    const QList<ChatInfo> chats = _filtered();
    _empty->setVisible(chats.isEmpty());
    QWidget* previous = _search; // new rows follow the search field for Tab, in their order
    // The clock is read at each rebuild, so headings don't move on at midnight by themselves.
    for (const ChatDateSection& section : groupChatsByDate(chats, _clock())) {
        _rowsLayout->addWidget(_heading(section.label));
        for (const ChatInfo& chat : section.chats) {
            auto* item = new ChatItem(chat);
            item->setSelected(_selectedId && chat.id == *_selectedId);
            connect(item, &ChatItem::tapped, this, &HistoryList::chatTapped);
            connect(item, &ChatItem::renameRequested, this, &HistoryList::renameRequested);
            connect(item, &ChatItem::removeRequested, this, &HistoryList::removeRequested);
            connect(item, &ChatItem::exportRequested, this, &HistoryList::exportRequested);
            _rowsLayout->addWidget(item);
            // Comes after addWidget, because setTabOrder needs both widgets in the same window.
            // Each row is chained to the one before it: search field, first row, second row.
            QWidget::setTabOrder(previous, item);
            previous = item;
        }
    }
    // Takes up the spare height, so a short list stays at the top and its rows aren't spread over
    // the view.
    _rowsLayout->addStretch(1);
}

} // namespace kavex
