// The stress runs' account of a long wait: each kind of work counts only as far as it fell
// inside the wait, and no time counts twice, so the kinds never add up to more than the wait.
#include "tests/window_work.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum Kind : std::size_t { kCall, kNews, kKinds };

// One thing the window's thread or the watcher does at a moment of a virtual clock.
struct Step {
  double at;
  enum { kBegin, kEnd, kWaitStarts, kWaitEnds } what;
  Kind kind = kCall;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  double call;  // what the wait's account must give each kind
  double news;
};

TEST(WindowWork, CountsOnlyTheWorkInsideTheWait) {
  const Case cases[] = {
      // The fault once seen: a call of 48.8 begun before a wait of 36.8 counted whole.
      {"a call begun before the wait", {{0, Step::kBegin}, {12, Step::kWaitStarts}, {48.8, Step::kEnd},
                                        {48.8, Step::kWaitEnds}}, 36.8, 0},
      {"a call still under way when the wait ends", {{2, Step::kWaitStarts}, {5, Step::kBegin},
                                                     {9, Step::kWaitEnds}, {20, Step::kEnd}}, 4, 0},
      {"a call around the whole wait", {{0, Step::kBegin}, {3, Step::kWaitStarts}, {7, Step::kWaitEnds},
                                        {10, Step::kEnd}}, 4, 0},
      {"calls before and after the wait", {{0, Step::kBegin}, {1, Step::kEnd}, {2, Step::kWaitStarts},
                                           {6, Step::kWaitEnds}, {7, Step::kBegin}, {8, Step::kEnd}}, 0, 0},
      {"calls and news inside the wait", {{0, Step::kWaitStarts}, {1, Step::kBegin}, {2, Step::kEnd},
                                          {3, Step::kBegin, kNews}, {6, Step::kEnd, kNews},
                                          {10, Step::kWaitEnds}}, 1, 3},
      // News handled during a call pauses the call: no time counts twice.
      {"news inside a call", {{0, Step::kBegin}, {1, Step::kWaitStarts}, {2, Step::kBegin, kNews},
                              {5, Step::kEnd, kNews}, {7, Step::kEnd}, {8, Step::kWaitEnds}}, 3, 3},
      {"news begun before the wait inside a call", {{0, Step::kBegin}, {1, Step::kBegin, kNews},
                                                    {4, Step::kWaitStarts}, {6, Step::kEnd, kNews},
                                                    {9, Step::kWaitEnds}, {9, Step::kEnd}}, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double now = 0;
    WindowWork<kKinds> work([&now] { return now; });
    WindowWork<kKinds>::Reading start;
    WindowWork<kKinds>::Reading end;
    for (const Step& step : c.steps) {
      now = step.at;
      switch (step.what) {
        case Step::kBegin: work.Begin(step.kind); break;
        case Step::kEnd: work.End(); break;
        case Step::kWaitStarts: start = work.Read(); break;
        case Step::kWaitEnds: end = work.Read(); break;
      }
    }
    const double wait = end.at - start.at;
    const double call = end.done[kCall] - start.done[kCall];
    const double news = end.done[kNews] - start.done[kNews];
    EXPECT_DOUBLE_EQ(call, c.call);
    EXPECT_DOUBLE_EQ(news, c.news);
    EXPECT_LE(call + news, wait);
  }
}

}  // namespace
