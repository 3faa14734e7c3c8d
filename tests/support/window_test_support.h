#pragma once
// What the Windows tests that open windows share: linking window_test_support.cpp
// initialises the application once and turns every error the application would show
// the user into a test failure.
#include <windows.h>

#include <functional>

namespace testsupport {

// Pumps this thread's messages until `done` holds or `milliseconds` have passed.
bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds);

}  // namespace testsupport
