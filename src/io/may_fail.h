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

// MayFail carries nothing. It exists so that every caller must decide, by
// name, where a failure of the operation is looked at: being [[nodiscard]],
// it cannot be dropped silently (the build turns the warning into an
// error), so it goes either to runtime.check(place, ...), which looks at
// once, or to left_pending().
class [[nodiscard]] MayFail {
 public:
  // Does nothing: it says at the call that whatever failed waits for the
  // next check.
  void left_pending() const {}
};

}  // namespace keldrave
