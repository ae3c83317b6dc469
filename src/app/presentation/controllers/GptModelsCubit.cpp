// SPDX-License-Identifier: MIT
#include "presentation/controllers/GptModelsCubit.h"

#include "core/CopyWith.h"

#include <QLoggingCategory>

#include <algorithm>

namespace kavex {

namespace {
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

QList<GptModel> GptModelsCubit::filterModels(const QList<GptModel>& models) {
    QList<GptModel> visible;
    std::copy_if(models.cbegin(), models.cend(), std::back_inserter(visible),
                 [](const GptModel& m) { return !m.deprecated; });
    std::stable_sort(visible.begin(), visible.end(),
                     [](const GptModel& a, const GptModel& b) { return a.take > b.take; });
    return visible;
}

GptModelsCubit::Settled GptModelsCubit::settleSelection(const QList<GptModel>& visible,
                                                        const std::optional<GptModel>& stored) {
    if (stored && std::any_of(visible.cbegin(), visible.cend(),
                              [&](const GptModel& m) { return m.id == stored->id; })) {
        // The stored record, not the fresh one: a renamed model keeps its old title until
        // the user picks again.
        return {stored, false};
    }
    if (visible.isEmpty()) {
        return {stored, false};
    }
    return {visible.last(), true};
}

QCoro::Task<> GptModelsCubit::init() {
    const auto models = co_await untilClosed(_getModels->execute());
    if (!models) {
        co_return;
    }
    const QList<GptModel> visible = filterModels(*models);
    const Settled settled = settleSelection(visible, _getSelected->execute());
    if (visible.isEmpty()) {
        co_return;
    }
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
    auto changeModel = _changeModel;
    co_await changeModel->execute(std::move(model));
}

void GptModelsCubit::close() {
    _selection.cancel();
    Controller::close();
}

} // namespace kavex
