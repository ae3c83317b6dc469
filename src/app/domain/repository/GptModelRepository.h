// SPDX-License-Identifier: MIT
#pragma once

#include "core/Stream.h"
#include "domain/model/GptModel.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace kavex {

// The persistent choice of model. Chooses no default: that is the model controller's job.
class GptModelRepository {
public:
    virtual ~GptModelRepository() = default;
    [[nodiscard]] virtual std::optional<GptModel> gptModel() const = 0;
    // Replays the current selection (or an empty value) to a new listener first.
    [[nodiscard]] virtual Stream<std::optional<GptModel>> modelStream() const = 0;
    virtual QCoro::Task<> setModel(GptModel model) = 0;
};

} // namespace kavex
