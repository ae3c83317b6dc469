// SPDX-License-Identifier: MIT
#include "application/extensions/ChatCategoryComparator.h"

#include "application/extensions/DateLabels.h"

namespace kavex {

// Sorts a moment into a heading group by its distance from now in local calendar days, and
// compares two moments by that group. Days 2 to 6 give days7 and 7 to 29 give days30; day 30 and a
// future day such as -1 both fall through to arbitrary. These bounds must stay equal to those in
// getDateLabel, or chats would be grouped under a label that does not fit them.
DateGroup ChatCategoryComparator::toGroup(const QDateTime& now) const {
    const int days = dayDifference(_moment, now);
    if (days == 0) {
        return DateGroup::today;
    }
    if (days == 1) {
        return DateGroup::yesterday;
    }
    if (days >= 2 && days <= 6) {
        return DateGroup::days7;
    }
    if (days >= 7 && days <= 29) {
        return DateGroup::days30;
    }
    return DateGroup::arbitrary;
}

DateGroup ChatCategoryComparator::toGroup() const {
    return toGroup(QDateTime::currentDateTime());
}

bool ChatCategoryComparator::sameHeading(const ChatCategoryComparator& other,
                                         const QDateTime& now) const {
    const DateGroup group = toGroup(now);
    // Sharing this group is not enough: chats from 40 and 41 days ago are both arbitrary but need
    // separate headings.
    if (group == DateGroup::arbitrary) {
        return isSameDay(_moment, other._moment);
    }
    return group == other.toGroup(now);
}

bool ChatCategoryComparator::operator==(const ChatCategoryComparator& other) const {
    return sameHeading(other, QDateTime::currentDateTime());
}

size_t qHash(const ChatCategoryComparator& value, size_t seed) {
    return qHash(value.moment(), seed);
}

} // namespace kavex
