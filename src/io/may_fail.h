// What an operation that may fail gives back. The failure itself is not
// returned: it is recorded as the run's pending failure (io/runtime.h),
// where a later one replaces it, and a check reports it. This value says at
// the call that a failure may now be pending, and must be handed on:
//
//   runtime.check(kCloseList, list.close());  // reported here, with this place
//   list.write(record).left_pending();        // reported at the next check
//
// Every such operation may also end the run at once: it looks at the
// keyboard first, and Ctrl-C stops the run there.
#pragma once

namespace keldrave {

class [[nodiscard]] MayFail {
 public:
  // Whatever failed waits for the next check.
  void left_pending() const {}
};

}  // namespace keldrave
