// SPDX-License-Identifier: MIT
#include "infrastructure/storage/GptModelsStorage.h"

#include "core/JsonReader.h"

#include <QLoggingCategory>

namespace kavex {

namespace {
// Keeps the chosen model in a subject that is filled from the preference store once, at
// construction, and afterwards changed only by setModel, so getModel and the stream never go back
// to the store.
Q_LOGGING_CATEGORY(lcModelStorage, "kavex.storage.model")
}

GptModelsStorage::GptModelsStorage(std::shared_ptr<PreferenceStore> store)
    : _store(std::move(store))
    , _model(_read(*_store)) {}

std::optional<GptModelDto> GptModelsStorage::getModel() const {
    // The subject yields an optional around an optional; value_or folds "no value" and "a value of
    // nothing" into one empty result.
    return _model.value().value_or(std::nullopt);
}

std::optional<GptModelDto> GptModelsStorage::_read(const PreferenceStore& store) {
    const std::optional<QString> text = store.getString(kModelKey);
    if (!text) {
        return std::nullopt;
    }
    try {
        return GptModelDto::fromJson(JsonReader::parseObject(text->toUtf8(), kModelKey));
    } catch (const std::exception& error) {
        qCWarning(lcModelStorage) << "stored model is unusable:" << error.what();
        return std::nullopt;
    }
}

QCoro::Task<> GptModelsStorage::setModel(GptModelDto model) {
    // Published before the write, so listeners already have the new model even if setString then
    // throws.
    _model.add(model);
    co_await _store->setString(kModelKey, QString::fromUtf8(model.toJson()));
}

Stream<std::optional<GptModelDto>> GptModelsStorage::modelStream() const {
    return _model.stream();
}

} // namespace kavex
