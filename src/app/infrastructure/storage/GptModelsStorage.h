// SPDX-License-Identifier: MIT
#pragma once

#include "core/ReplaySubject.h"
#include "infrastructure/dto/GptModelDto.h"
#include "infrastructure/storage/PreferenceStore.h"

namespace kavex {

// The selected model, kept whole (not only its id) as the JSON text of its wire record.
class GptModelsStorage {
public:
    static inline const QString kModelKey = QStringLiteral("gpt_model_id");

    explicit GptModelsStorage(std::shared_ptr<PreferenceStore> store);

    // The selection as read at start and set since. Nothing when absent, and nothing (with
    // a warning at start) when the stored text is not a model record; the broken text stays
    // where it is until the next setModel.
    [[nodiscard]] std::optional<GptModelDto> getModel() const;
    QCoro::Task<> setModel(GptModelDto model);
    [[nodiscard]] Stream<std::optional<GptModelDto>> modelStream() const;

private:
    [[nodiscard]] static std::optional<GptModelDto> _read(const PreferenceStore& store);

    std::shared_ptr<PreferenceStore> _store;
    ReplaySubject<std::optional<GptModelDto>> _model;
};

} // namespace kavex
