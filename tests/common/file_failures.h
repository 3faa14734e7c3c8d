#pragma once
// File operations that fail on purpose, for tests of what a failure leaves: linked into
// the tests that need it, never into the programs.
#include <cstdint>

#include "common/file_system.h"

namespace common {

// The `index`-th fallible file operation from now (0 = the next one) fails with `code`
// as if the system had refused it; a negative index turns this off. Counted are opens,
// reads, writes, seeks, size changes, mappings and renames.
void FailFileOperationForTesting(int index, std::uint32_t code = kErrorDiskFull);
// Whether the failure set up above has happened.
bool FileOperationFailedForTesting();

}  // namespace common
