// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/ChatInfo.h"
#include "presentation/page/dialogs/BaseDialog.h"

class QLineEdit;

namespace kavex {

class HistoryCubit;

// Edits a chat's name. The text is taken as typed: only an empty field is refused.
class RenameChatDialogPage : public BaseDialog {
    Q_OBJECT

public:
    static constexpr double kFieldRadius = 12.0;
    static constexpr int kFieldPadding = 12;

    RenameChatDialogPage(ChatInfo chatInfo, HistoryCubit& history, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* field() const { return _field; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    RenameChatDialogPage(ChatInfo chatInfo, HistoryCubit& history, QLineEdit* field,
                         QWidget* parent);

    QLineEdit* _field;
};

} // namespace kavex
