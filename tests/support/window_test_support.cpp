/*
 * Registers a global test environment at static initialisation; it sets up the application before
 * the tests and turns each error it would show into ADD_FAILURE. PumpUntil drives this thread's
 * message loop for window tests.
 */
#include "tests/support/window_test_support.h"

#include <gtest/gtest.h>

#include "common/text_codec.h"
#include "ui/application.h"

namespace testsupport {
namespace {

class Environment : public testing::Environment {
 public:
  void SetUp() override {
    ui::Application.Initialize();
    ui::Application.OnException = [](const std::wstring& message) {
      ADD_FAILURE() << "error shown to the user: " << common::WideToUtf8(message);
    };
  }
};
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    if (done()) return true;
    // Unsigned subtraction keeps the elapsed time right across a wrap of GetTickCount.
    const DWORD spent = GetTickCount() - start;
    if (spent >= milliseconds) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - spent, QS_ALLINPUT);
  }
}

}  // namespace testsupport
