// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <stdexcept>

namespace kavex::cli {

// Ends a command with a one-line message on stderr and the given exit status.
class CliError : public std::runtime_error {
public:
    static constexpr int kFailure = 1;
    static constexpr int kUsage = 2;

    explicit CliError(const QString& message, int exitCode = kFailure)
        : std::runtime_error(message.toStdString())
        , _exitCode(exitCode) {}
    [[nodiscard]] int exitCode() const { return _exitCode; }

private:
    int _exitCode;
};

} // namespace kavex::cli
