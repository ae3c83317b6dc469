// SPDX-License-Identifier: MIT
#include "presentation/page/dialogs/RenameChatDialogPage.h"

#include "presentation/controllers/HistoryCubit.h"
#include "presentation/page/dialogs/DetachedTask.h"
#include "presentation/shared/CustomButton.h"
#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppTheme.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTimer>

namespace kavex {

namespace {

// Built before the card so that the save action can read it.
QLineEdit* makeField(const QString& name) {
    // Created without a parent, since the dialog does not exist yet at this point; it is passed on
    // to BaseDialog as the content.
    auto* field = new QLineEdit(name);
    field->setAccessibleName(QStringLiteral("Название чата"));
    field->setFont(AppTextStyles::body2Regular.font());
    // A long name opens at its start; QLineEdit would show its end, where the cursor goes.
    field->setCursorPosition(0);
    return field;
}

} // namespace

// Delegates so that the field exists before the BaseDialog constructor runs; the member _field is
// only set after the base and could not be handed to it.
RenameChatDialogPage::RenameChatDialogPage(ChatInfo chatInfo, HistoryCubit& history,
                                           QWidget* parent)
    : RenameChatDialogPage(chatInfo, history, makeField(chatInfo.name), parent) {}

// The save action captures the field parameter rather than reading _field, and holds history by
// reference, so the cubit must outlive the dialog.
RenameChatDialogPage::RenameChatDialogPage(ChatInfo chatInfo, HistoryCubit& history,
                                           QLineEdit* field, QWidget* parent)
    : BaseDialog(QStringLiteral("Переименовать чат"), std::nullopt, field,
                 DialogActionButton{QStringLiteral("Сохранить"),
                                    [this, chatInfo, &history, field] {
                                        const QString text = field->text();
                                        // Returning before popNearest keeps the dialog open, so
                                        // the user can type a name or cancel.
                                        if (text.isEmpty()) {
                                            return;
                                        }
                                        runDetached(history.renameChat(chatInfo, text));
                                        popNearest(this);
                                    }},
                 DialogActionButton{QStringLiteral("Отмена"), [this] { popNearest(this); }}, parent)
    , _field(field) {
    // Enter in the field goes through the button's click, so it meets the same empty-text check as
    // the mouse does.
    connect(_field, &QLineEdit::returnPressed, actionButton(), &QAbstractButton::click);
}

void RenameChatDialogPage::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    // Colours are looked up on each show, not in the constructor, so a dialog shown again picks up
    // the theme then in force.
    const AppThemeData& colors = AppTheme::colorsOf(this);
    // HexArgb writes #AARRGGBB, which keeps a translucent theme colour translucent; the default
    // name format would drop the alpha.
    _field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: %2px;"
                                         " padding: %3px; color: %4; background: %5; }")
                              .arg(AppTheme::rolesOf(this).border.name(QColor::HexArgb))
                              .arg(kFieldRadius)
                              .arg(kFieldPadding)
                              .arg(colors.textDark.name(QColor::HexArgb))
                              .arg(colors.backgroundWhite.name(QColor::HexArgb)));
    // After the enter animation has shown the card, so the focus is not taken by the barrier.
    QTimer::singleShot(0, _field, [field = _field] { field->setFocus(Qt::PopupFocusReason); });
}

} // namespace kavex
