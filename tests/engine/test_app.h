#pragma once
// An application whose main loop is the test's own, so that what the test does runs in a real
// task list and receiver list.

#include <functional>

#include "engine/qlm_app.h"

namespace engine_testing {

class TestApp : public CQLMApp {
public:
    int Main() override {
        ++mainRuns;
        if (body)
            body();
        return 0;
    }
    std::function<void()> body;
    int mainRuns = 0;
};

}  // namespace engine_testing
