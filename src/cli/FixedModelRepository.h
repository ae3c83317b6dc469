// SPDX-License-Identifier: MIT
#pragma once

#include "core/ReplaySubject.h"
#include "domain/repository/GptModelRepository.h"

namespace kavex::cli {

// The model one question is asked with, chosen on the command line, so that picking a
// model for one question does not change the application's stored choice.
class FixedModelRepository : public GptModelRepository {
public:
    explicit FixedModelRepository(GptModel model)
        : _model(std::move(model))
        , _subject(std::optional<GptModel>(_model)) {}
    [[nodiscard]] std::optional<GptModel> gptModel() const override { return _model; }
    [[nodiscard]] Stream<std::optional<GptModel>> modelStream() const override {
        return _subject.stream();
    }
    QCoro::Task<> setModel(GptModel model) override {
        _model = model;
        _subject.add(std::optional<GptModel>(std::move(model)));
        co_return;
    }

private:
    GptModel _model;
    ReplaySubject<std::optional<GptModel>> _subject;
};

} // namespace kavex::cli
