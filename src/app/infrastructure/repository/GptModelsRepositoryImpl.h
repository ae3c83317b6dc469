// SPDX-License-Identifier: MIT
#pragma once

#include "domain/repository/GptModelRepository.h"
#include "infrastructure/storage/GptModelsStorage.h"

namespace kavex {

// Presents the model storage through the domain interface, translating between stored records and
// domain models.
class GptModelsRepositoryImpl : public GptModelRepository {
public:
    explicit GptModelsRepositoryImpl(std::shared_ptr<GptModelsStorage> storage)
        : _storage(std::move(storage)) {}
    [[nodiscard]] std::optional<GptModel> gptModel() const override;
    [[nodiscard]] Stream<std::optional<GptModel>> modelStream() const override;
    QCoro::Task<> setModel(GptModel model) override;

private:
    // The only state here, so repositories given the same storage object work on the same model.
    std::shared_ptr<GptModelsStorage> _storage;
};

} // namespace kavex
