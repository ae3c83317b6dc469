// SPDX-License-Identifier: MIT
#pragma once

#include "domain/repository/ChatRepository.h"
#include "domain/repository/GptModelRepository.h"

#include <memory>

namespace kavex {

// The model list, in the backend's order; failures pass to the caller.
class GetGptModelsUseCase {
public:
    explicit GetGptModelsUseCase(std::shared_ptr<ChatRepository> chats)
        : _chats(std::move(chats)) {}
    QCoro::Task<QList<GptModel>> execute() { return _chats->getModels(); }

private:
    std::shared_ptr<ChatRepository> _chats;
};

// Reads the selection as it stands at the call. The result may be empty, and callers have to
// handle that: sending a question, for instance, ends its stream at once.
class GetSelectedGptModelUseCase {
public:
    explicit GetSelectedGptModelUseCase(std::shared_ptr<GptModelRepository> models)
        : _models(std::move(models)) {}
    [[nodiscard]] std::optional<GptModel> execute() const { return _models->gptModel(); }

private:
    std::shared_ptr<GptModelRepository> _models;
};

// The streaming counterpart of the single read above; its values are optional too, so a listener
// must be ready for an empty selection.
class GetSelectedGptModelStreamUseCase {
public:
    explicit GetSelectedGptModelStreamUseCase(std::shared_ptr<GptModelRepository> models)
        : _models(std::move(models)) {}
    [[nodiscard]] Stream<std::optional<GptModel>> execute() const { return _models->modelStream(); }

private:
    std::shared_ptr<GptModelRepository> _models;
};

class ChangeGptModelTypeUseCase {
public:
    explicit ChangeGptModelTypeUseCase(std::shared_ptr<GptModelRepository> models)
        : _models(std::move(models)) {}
    // Not a coroutine: the model is moved into the repository call and that call's task is
    // returned, so the caller awaits the repository directly and sees its failures.
    QCoro::Task<> execute(GptModel model) { return _models->setModel(std::move(model)); }

private:
    std::shared_ptr<GptModelRepository> _models;
};

} // namespace kavex
