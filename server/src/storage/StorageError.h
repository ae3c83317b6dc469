// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

namespace kavex::server {

// The database refused or lost a statement. The message names the operation only, never
// the values bound to it.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace kavex::server
