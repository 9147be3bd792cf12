/*
 * Folds system error numbers into failure codes and back; a change to either direction needs its
 * match in the other.
 */
#include "fs/error_code.h"

#include <cerrno>

namespace keldrave {

static_assert(EPERM == 1, "the fold moves error number 1 as EPERM");

int fold_error_number(unsigned long number) {
  if (number == 1) return 244;
  if (number >= 100 && number <= 103) return static_cast<int>(240 + (number - 100));
  if (number >= 2 && number <= 254) return static_cast<int>(number);
  return 250;
}

int code_from_errno(int error) {
  return error < 0 ? 250 : fold_error_number(static_cast<unsigned long>(error));
}

int errno_from_code(int code) {
  if (code == 244) return EPERM;
  // Code 241 came from number 101, so 100 + (241 - 240) restores it.
  if (code >= 240 && code <= 243) return 100 + (code - 240);
  if (code == 250) return 0;
  return code;
}

}  // namespace keldrave
