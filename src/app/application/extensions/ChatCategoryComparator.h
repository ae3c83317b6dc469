// SPDX-License-Identifier: MIT
#pragma once

#include "application/extensions/DateGroup.h"
#include "core/DateTime.h"

#include <QDateTime>

namespace kavex {

// Decides whether two chats share a heading in the history list: the four named groups
// are one heading each, older and future chats one heading per calendar day.
class ChatCategoryComparator {
public:
    explicit ChatCategoryComparator(DateTime moment)
        : _moment(moment) {}

    [[nodiscard]] const DateTime& moment() const { return _moment; }

    [[nodiscard]] DateGroup toGroup(const QDateTime& now) const;
    [[nodiscard]] DateGroup toGroup() const;

    // Asymmetric on purpose: the receiver's group decides how the two are compared.
    [[nodiscard]] bool sameHeading(const ChatCategoryComparator& other, const QDateTime& now) const;
    bool operator==(const ChatCategoryComparator& other) const;

private:
    DateTime _moment;
};

size_t qHash(const ChatCategoryComparator& value, size_t seed = 0);

} // namespace kavex
