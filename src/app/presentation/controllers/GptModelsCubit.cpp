// SPDX-License-Identifier: MIT
#include "presentation/controllers/GptModelsCubit.h"

#include "core/CopyWith.h"

#include <QLoggingCategory>

namespace kavex {

namespace {
// Fills the model state from two sources: init() publishes the visible list with a settled
// selection, and the stream subscription afterwards replaces only the selected model. Switching a
// model writes to the store alone and leaves the state to the stream.
Q_LOGGING_CATEGORY(lcModels, "kavex.controllers.models")
}

GptModelsCubit::GptModelsCubit(std::shared_ptr<GetSelectedGptModelStreamUseCase> selectedStream,
                               std::shared_ptr<ChangeGptModelTypeUseCase> changeModel,
                               std::shared_ptr<GetGptModelsUseCase> getModels,
                               std::shared_ptr<GetSelectedGptModelUseCase> getSelected,
                               QObject* parent)
    : Controller(GptModelsState{}, parent)
    , _changeModel(std::move(changeModel))
    , _getModels(std::move(getModels))
    , _getSelected(std::move(getSelected)) {
    (void)_initGuarded();
    _selection = selectedStream->execute().listen([this](const std::optional<GptModel>& model) {
        setState(copyWith(state(), [&model](GptModelsState& s) { s.selected = model; }));
    });
}

QCoro::Task<> GptModelsCubit::init() {
    const auto models = co_await untilClosed(_getModels->execute());
    if (!models) {
        co_return;
    }
    // The selection is settled against the visible models only, so a stored choice that is now
    // hidden cannot survive as it is.
    const QList<GptModel> visible = GptModelChoice::filterModels(*models);
    const GptModelChoice::Settled settled =
        GptModelChoice::settleSelection(visible, _getSelected->execute());
    // With nothing to offer, neither the stored choice nor the state is touched.
    if (visible.isEmpty()) {
        co_return;
    }
    // The new choice is stored before it is published; if storing throws, the list is not
    // published either.
    if (settled.needsStoring) {
        const auto stored = co_await untilClosed(_changeModel->execute(*settled.model));
        if (!stored) {
            co_return;
        }
    }
    setState(GptModelsState{visible, settled.model});
}

QCoro::Task<> GptModelsCubit::_initGuarded() {
    try {
        co_await init();
    } catch (const std::exception& error) {
        // No retry: the list stays empty until a new controller is made.
        qCWarning(lcModels) << "model list unavailable:" << error.what();
    }
}

QCoro::Task<> GptModelsCubit::switchModelTo(GptModel model) {
    // The local copy keeps the use case alive while the coroutine is suspended, even if the
    // controller is destroyed meanwhile.
    auto changeModel = _changeModel;
    co_await changeModel->execute(std::move(model));
}

void GptModelsCubit::close() {
    // The subscription ends before the base class closes, because its handler sets the state.
    _selection.cancel();
    Controller::close();
}

} // namespace kavex
