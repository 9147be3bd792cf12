#include "io/record_file.h"

#include <algorithm>
#include <array>

#include "io/little_endian.h"

namespace keldrave {

int32_t RecordFile::read_record() {
  runtime_.poll_interrupt();
  if (!must_be_open()) return 0;
  std::array<uint8_t, kRecordBytes> bytes{};
  Transferred read = fs().read_at(handle_, position_, bytes);
  if (read.code != 0) {
    runtime_.record_failure(read.code);
    return 0;
  }
  position_ += static_cast<int64_t>(read.count);
  if (read.count < bytes.size()) runtime_.record_failure(kShortRecord);
  return load_le32(bytes);
}

void RecordFile::write_record(int32_t value) {
  runtime_.poll_interrupt();
  if (!must_be_open()) return;
  std::array<uint8_t, kRecordBytes> bytes{};
  store_le32(bytes, value);
  Transferred written = fs().write_at(handle_, position_, bytes);
  if (written.code != 0) return runtime_.record_failure(written.code);
  position_ += static_cast<int64_t>(written.count);
  size_ = std::max(size_, position_);
  if (written.count < bytes.size()) runtime_.record_failure(kShortWrite);
}

bool RecordFile::end_of_file() {
  if (!must_be_open()) return false;
  return position_ >= size_;
}

void RecordFile::remove() {
  runtime_.poll_interrupt();
  if (int code = fs().remove(name_); code != 0) runtime_.record_failure(code);
}

}  // namespace keldrave
