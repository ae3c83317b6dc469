// SPDX-License-Identifier: MIT
#pragma once

#include "application/functions/GptModelChoice.h"
#include "application/use_case/gpt_model/GptModelUseCases.h"
#include "core/Controller.h"
#include "presentation/controllers/GptModelsState.h"

namespace kavex {

// The models the user may pick from and the one selected. Loads the list once, hides
// deprecated models, makes sure a selection exists and is still offered, and follows the
// stored selection so that every screen shows the same choice.
class GptModelsCubit : public Controller<GptModelsState> {
    Q_OBJECT
public:
    GptModelsCubit(std::shared_ptr<GetSelectedGptModelStreamUseCase> selectedStream,
                   std::shared_ptr<ChangeGptModelTypeUseCase> changeModel,
                   std::shared_ptr<GetGptModelsUseCase> getModels,
                   std::shared_ptr<GetSelectedGptModelUseCase> getSelected,
                   QObject* parent = nullptr);

    // Loads the list and settles the selection; started by the constructor. Fails when
    // the model list cannot be fetched.
    QCoro::Task<> init();
    // Stores the choice; the state follows through the selection stream.
    QCoro::Task<> switchModelTo(GptModel model);
    [[nodiscard]] QList<GptModel> filteredModels() const {
        return GptModelChoice::filterModels(state().gptModels);
    }

    void close() override;

private:
    QCoro::Task<> _initGuarded();

    std::shared_ptr<ChangeGptModelTypeUseCase> _changeModel;
    std::shared_ptr<GetGptModelsUseCase> _getModels;
    std::shared_ptr<GetSelectedGptModelUseCase> _getSelected;
    Subscription _selection;
};

} // namespace kavex
