#pragma once
// Keeps each presented frame in memory for tests. Filled in with the display.

#include "platform/presenter.h"

namespace platform::headless {

class HeadlessPresenter : public Presenter {};

}  // namespace platform::headless
