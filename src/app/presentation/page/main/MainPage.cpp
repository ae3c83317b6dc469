// SPDX-License-Identifier: MIT
#include "presentation/page/main/MainPage.h"

#include "presentation/controllers/ChatCubit.h"
#include "presentation/controllers/GptModelsCubit.h"
#include "presentation/controllers/HistoryCubit.h"
#include "presentation/controllers/MacosDrawerCubit.h"
#include "presentation/controllers/UserCubit.h"
#include "presentation/page/chat/ChatScreen.h"
#include "presentation/page/drawer/DrawerSwitcher.h"
#include "presentation/page/drawer/MacosChatAppbar.h"
#include "presentation/page/landing/ControllerProvider.h"
#include "presentation/page/model_switcher/GptModelSwitcher.h"
#include "presentation/shared/UnfocusTapArea.h"
#include "presentation/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kavex {

namespace {

// The page background in the palette's white.
class PageBackground : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), AppTheme::colorsOf(this).backgroundWhite);
    }
};

} // namespace

// Builds from the inside out: the app bar and the chat screen go into the background's column, the
// background into the tap area, and that into the DrawerSwitcher, which fills the page.
MainPage::MainPage(ControllerProvider& controllers, QWidget* parent)
    : QWidget(parent) {
    auto* background = new PageBackground;
    auto* column = new QVBoxLayout(background);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _appbar = new MacosChatAppbar(controllers);
    column->addWidget(_appbar);

    auto* conversationRow = new QHBoxLayout;
    // These reads create the controllers that do not exist yet and throw StateError if one is not
    // registered. C++ does not fix the order in which arguments are evaluated, so nothing may rely
    // on which of them is created first.
    auto* conversation =
        new ChatScreen(controllers.read<ChatCubit>(), controllers.read<GptModelsCubit>(),
                       controllers.read<UserCubit>(), controllers.read<HistoryCubit>(),
                       &controllers.read<MacosDrawerCubit>());
    conversationRow->addWidget(conversation);
    // The stretch gives the chat row the height that the app bar leaves over.
    column->addLayout(conversationRow, 1);

    // The callback goes through a free function, so the page needs no pointer to the model
    // switcher.
    auto* body = new UnfocusTapArea(background, [] { closeModelSwitcherOverlay(); });
    _switcher = new DrawerSwitcher(body, controllers, nullptr, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_switcher);
}

} // namespace kavex
