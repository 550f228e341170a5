#pragma once
// Fault loops: a write path is taken once for every write it makes, with the
// 1st, 2nd, ... write of the process's memory stores (files and preferences)
// failing in turn, and then once with none failing.
//
//   forEveryWriteFailure([&](int failAt) {
//       World w;                               // a fresh world for each run
//       armWriteFault(w.app(), failAt);
//       w.takeThePath();
//       const bool failed = w.app().writeFaults()->fired();
//       ... after a failure: the old state or the new one, and the failure shown;
//       ... after the clean run: the new state, and no failure shown
//       return failed;
//   });
//
// The scenario returns whether its armed failure came; the loop ends at the
// first run that went through untouched.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/AppProcess.h"

namespace qv::test {

// Fails the failAt-th write of the process from now (its stores must be the
// memory ones of AppProcess::inMemory).
inline void armWriteFault(AppProcess& app, int failAt) {
    ASSERT_NE(app.writeFaults(), nullptr) << "fault loops need a process in memory";
    app.writeFaults()->failWrite(failAt);
}

// Returns how many writes the path made (the failures it was taken with).
inline int forEveryWriteFailure(const std::function<bool(int failAt)>& scenario,
                                int maxWrites = 200) {
    int failAt = 1;
    for (; failAt <= maxWrites + 1; ++failAt) {
        SCOPED_TRACE("write " + std::to_string(failAt) + " fails");
        if (!scenario(failAt)) break;
    }
    EXPECT_LE(failAt, maxWrites + 1) << "the path still writes after " << maxWrites << " writes";
    EXPECT_GT(failAt, 1) << "the path made no write, so no failure was tried";
    return failAt - 1;
}

}  // namespace qv::test
