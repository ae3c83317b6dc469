// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/GptModel.h"

#include <QList>

#include <optional>

namespace kavex {

// Which models the user is offered and which one is chosen when the stored choice is
// missing or no longer offered; the app's model list and the command line agree on both.
class GptModelChoice {
public:
    // Without deprecated models, sorted by `take`, largest first (equal `take` keeps the
    // backend's order).
    [[nodiscard]] static QList<GptModel> filterModels(const QList<GptModel>& models);

    // The stored selection when it is still offered, else the last visible model; nothing
    // when no model is visible. `needsStoring` tells whether the result differs from
    // what is stored.
    struct Settled {
        std::optional<GptModel> model;
        bool needsStoring = false;
    };
    [[nodiscard]] static Settled settleSelection(const QList<GptModel>& visible,
                                                 const std::optional<GptModel>& stored);
};

} // namespace kavex
