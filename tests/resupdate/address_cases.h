#pragma once
// Modules with sections behind their resources whose contents hold addresses (exports,
// TLS data, relocations, debug data), the updates that grow or shrink their resources,
// and what must then hold in the image: the native tests lay the image out themselves,
// the Windows tests have the system's loader map it.
#include <functional>
#include <string>
#include <vector>

#include "tests/resupdate/test_support.h"

namespace resupdate_test {

// The module's own name and its first exported name as the export directory in an image
// gives them ("fixture.dll FixtureValue"); whatever the addresses lead to otherwise.
std::string ExportedNames(const std::uint8_t* image, std::size_t size);

// The module laid out as the loader maps it: the headers, then each section's bytes at its
// address, zeros elsewhere.
Bytes LaidOutAsImage(const Bytes& module);

struct AddressCase {
  enum Outcome { kNothingMoves, kSectionsBehindMove, kRefused };
  std::string what;
  Bytes module;
  std::function<void(resupdate::TResUpdateHandle*)> change;
  Outcome outcome;
};

// Every case: modules whose sections behind the resources may not move (their addresses
// are held), growing past the addresses up to the next section (refused), growing within
// them or shrinking (nothing moves); and a module whose sections behind may move.
std::vector<AddressCase> AddressCases();

// Runs the case's update on a copy of its module at `path`: true when End wrote it; a
// refused case is checked here (193, the file unchanged, nothing left behind).
bool RunAddressCase(const AddressCase& c, const fs::path& path,
                    const std::function<std::vector<std::string>()>& leftovers);

// Checks the rewritten module against the original: the outcome's headers, and through
// `image` (the rewritten module as mapped) that every address still leads where it did.
void ExpectAddressesKept(const AddressCase& c, const Bytes& after, const std::uint8_t* image,
                         std::size_t size);

}  // namespace resupdate_test
