// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/GptModel.h"

#include <QList>

#include <optional>

namespace kavex {

struct GptModelsState {
    QList<GptModel> gptModels; // the visible models, largest `take` first
    std::optional<GptModel> selected;

    bool operator==(const GptModelsState&) const = default;
};

} // namespace kavex
