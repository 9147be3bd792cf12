#include "fs/error_code.h"

#include <cerrno>

namespace keldrave {

int code_from_errno(int error) {
  if (error == EPERM) return 244;
  if (error >= 100 && error <= 103) return 240 + (error - 100);
  if (error >= 2 && error <= 254) return error;
  return 250;
}

int errno_from_code(int code) {
  if (code == 244) return EPERM;
  if (code >= 240 && code <= 243) return 100 + (code - 240);
  if (code == 250) return 0;
  return code;
}

}  // namespace keldrave
