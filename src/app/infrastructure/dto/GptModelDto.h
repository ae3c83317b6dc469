// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kavex {

// One AI model as the backend offers it; also the stored form of the selected model.
struct GptModelDto {
    QString title;
    QString id;
    QString svg;
    double stars = 0;
    qint64 take = 0;
    std::optional<QString> description;
    bool image = false;
    bool deprecated = false;

    bool operator==(const GptModelDto&) const = default;

    // Only "image" and "deprecated" may be missing (read as false).
    static GptModelDto fromJson(const QJsonObject& json);
    // Keys "title", "id", "svg", "stars", "take", "description", "image", "deprecated".
    [[nodiscard]] QByteArray toJson() const;
};

size_t qHash(const GptModelDto& value, size_t seed = 0);

} // namespace kavex
