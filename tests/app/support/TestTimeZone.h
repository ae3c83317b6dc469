// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <ctime>

namespace kavex::test {

// Local-time rules are checked in a zone the test names itself, never in whatever zone
// the machine or the test runner happens to have. Made a static object of the test
// file, it is in place before main() and before Qt reads the zone.
struct TestTimeZone {
    explicit TestTimeZone(const char* zone) {
        qputenv("TZ", zone);
        ::tzset();
    }
};

} // namespace kavex::test
