// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <any>

namespace kavex {

// A request to open one route: its name and, where the route has one, its argument record.
class PageRouteInfo {
public:
    explicit PageRouteInfo(QString name, std::any args = {})
        : _name(std::move(name))
        , _args(std::move(args)) {}

    [[nodiscard]] const QString& name() const { return _name; }
    [[nodiscard]] bool hasArgs() const { return _args.has_value(); }
    // The argument record, or nullptr when the request carries none of that type.
    template <class Args>
    [[nodiscard]] const Args* argsAs() const {
        return std::any_cast<Args>(&_args);
    }

private:
    QString _name;
    std::any _args;
};

} // namespace kavex
