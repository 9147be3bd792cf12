/*
 * Folds errno values into failure codes, keeping 100 to 103 free.
 */
#include "driver/file_system.h"

namespace keldrave {

int code_from_errno(int error) {
  if (error >= 100 && error <= 103) return 240 + (error - 100);
  if (error >= 1 && error <= 255) return error;
  return 250;
}

}  // namespace keldrave
