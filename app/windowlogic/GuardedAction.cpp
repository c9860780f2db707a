#include "app/windowlogic/GuardedAction.h"

#include <exception>

#include "base/CustomMessages.h"

std::string RunGuarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const EAbort&) {
    // The silent exception ends an action without a word.
  } catch (const std::exception& e) {
    return e.what()[0] ? e.what() : "Unknown error";
  } catch (...) {
    return "Unknown error";
  }
  return {};
}
