// SPDX-License-Identifier: MIT
#include "application/functions/GptModelChoice.h"

#include <algorithm>

namespace kavex {

QList<GptModel> GptModelChoice::filterModels(const QList<GptModel>& models) {
    QList<GptModel> visible;
    std::copy_if(models.cbegin(), models.cend(), std::back_inserter(visible),
                 [](const GptModel& m) { return !m.deprecated; });
    std::stable_sort(visible.begin(), visible.end(),
                     [](const GptModel& a, const GptModel& b) { return a.take > b.take; });
    return visible;
}

GptModelChoice::Settled GptModelChoice::settleSelection(const QList<GptModel>& visible,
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

} // namespace kavex
