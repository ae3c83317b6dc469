// SPDX-License-Identifier: MIT
#include "presentation/page/settings/SettingsShortcutsPage.h"

#include "presentation/page/settings/SettingsHeader.h"
#include "presentation/shared/AppScrollArea.h"
#include "presentation/shared/CustomCard.h"
#include "presentation/shared/KeyboardShortcuts.h"
#include "presentation/shared/OverlayScrollBar.h"
#include "presentation/shared/ThemedLabel.h"
#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppTheme.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kavex {

namespace {

// Keys drawn as a small key cap: the text on the surface colour, rounded.
class KeyCap : public QWidget {
public:
    // The font is set here because sizeHint() measures with it and paintEvent() draws with it; a
    // different font in one of them would clip the text or leave it off balance. The fixed policy
    // keeps a layout from stretching the cap beyond that hint.
    explicit KeyCap(QString text)
        : _text(std::move(text)) {
        setFont(AppTextStyles::captionRegular.font());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(_text);
    }
    [[nodiscard]] const QString& text() const { return _text; }
    [[nodiscard]] QSize sizeHint() const override {
        // The padding counts on both sides: text 20 wide and 14 high gives a cap of 32 by 20.
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(_text) + 2 * kPadX, metrics.height() + 2 * kPadY};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppThemeRoles roles = AppTheme::rolesOf(this);
        painter.setPen(QPen(roles.border, 1));
        painter.setBrush(roles.surface);
        // A 1-pixel pen is centred on its path, so the half-pixel inset puts the whole border
        // inside the widget; on the bare rectangle its outer half would be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.setPen(roles.onSurface);
        painter.drawText(rect(), Qt::AlignCenter, _text);
    }

private:
    static constexpr int kPadX = 6;
    static constexpr int kPadY = 3;
    QString _text;
};

} // namespace

// Builds everything once: the shortcut table fills a grid, the grid sits in a card, and the card
// goes under the header in a scrolled column. The table is not read again later.
SettingsShortcutsPage::SettingsShortcutsPage(QWidget* parent)
    : QWidget(parent)
    , _header(new SettingsHeader(QStringLiteral("Сочетания клавиш"), QStringLiteral("arrow-left"),
                                 QStringLiteral("Назад"), SettingsHeader::ButtonSide::left)) {
    setAccessibleName(QStringLiteral("Сочетания клавиш"));
    auto* rows = new QWidget;
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(kRowSpacing);
    // The description column takes all spare width, so the keys stay as narrow as their widest row
    // and long descriptions wrap.
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const KeyboardShortcut& shortcut : KeyboardShortcuts::all()) {
        // One cap per way of pressing it, one above the other.
        auto* keys = new QWidget;
        // Names the whole row for assistive tools, and shownRows() reads the same name back as the
        // row's keys text.
        keys->setAccessibleName(KeyboardShortcuts::keysText(shortcut));
        auto* caps = new QVBoxLayout(keys);
        caps->setContentsMargins(0, 0, 0, 0);
        caps->setSpacing(4);
        for (const QKeyCombination& combination : shortcut.keys) {
            // keysText() takes a whole shortcut, so each combination is wrapped in a temporary one
            // of its own. A shortcut with two combinations thus gives two caps, each with a single
            // text.
            caps->addWidget(
                new KeyCap(KeyboardShortcuts::keysText({shortcut.action, {combination}, {}})), 0,
                Qt::AlignLeft);
        }
        grid->addWidget(keys, row, 0, Qt::AlignLeft | Qt::AlignTop);
        auto* what = new ThemedLabel(shortcut.description, &AppThemeRoles::onSurface);
        what->setFont(AppTextStyles::body2Regular.font());
        what->setWordWrap(true);
        grid->addWidget(what, row, 1, Qt::AlignTop);
        ++row;
    }
    _grid = grid;
    auto* card = new CustomCard(rows, false);
    card->setCursor(Qt::ArrowCursor);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kPadding);
    column->addWidget(_header);
    column->addWidget(card);
    // The scroll area stretches the content to at least its own height; this takes up the surplus,
    // so the header and card keep to the top.
    column->addStretch(1);
    auto* scroll = new AppScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    OverlayScrollBar::attach(scroll);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

QStringList SettingsShortcutsPage::shownRows() const {
    QStringList shown;
    // An empty QGridLayout still reports one row, so the cells are checked for null below and an
    // empty table yields an empty list.
    for (int row = 0; row < _grid->rowCount(); ++row) {
        QLayoutItem* keys = _grid->itemAtPosition(row, 0);
        QLayoutItem* what = _grid->itemAtPosition(row, 1);
        if (keys && what) {
            shown << keys->widget()->accessibleName() + QStringLiteral(" — ") +
                         static_cast<QLabel*>(what->widget())->text();
        }
    }
    return shown;
}

// A QWidget subclass gets no themed background by itself. The colour is looked up at each paint,
// so a repaint picks up the current theme.
void SettingsShortcutsPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppTheme::colorsOf(this).backgroundWhite);
}

} // namespace kavex
