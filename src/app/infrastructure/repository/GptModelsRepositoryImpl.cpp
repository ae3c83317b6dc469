// SPDX-License-Identifier: MIT
#include "infrastructure/repository/GptModelsRepositoryImpl.h"

#include "core/TransformStream.h"
#include "infrastructure/mapper/GptModelMapper.h"

namespace kavex {

// Exposes the stored model as a domain object, converting on each read, stream event and write,
// and keeps no copy here.
std::optional<GptModel> GptModelsRepositoryImpl::gptModel() const {
    return GptModelMapper::fromDto(_storage->getModel());
}

Stream<std::optional<GptModel>> GptModelsRepositoryImpl::modelStream() const {
    return mapStream<std::optional<GptModel>>(
        _storage->modelStream(),
        [](const std::optional<GptModelDto>& dto) { return GptModelMapper::fromDto(dto); });
}

QCoro::Task<> GptModelsRepositoryImpl::setModel(GptModel model) {
    // Awaiting the storage's task means this one completes only after it, and passes on its
    // exceptions.
    co_await _storage->setModel(GptModelMapper::toDto(model));
}

} // namespace kavex
