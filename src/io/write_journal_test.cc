// The replay alone: given the outcome of the one call for all waiting
// records and of each call it makes again, what the run would have seen.
#include "io/write_journal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <utility>
#include <vector>

#include "io/failure.h"

namespace keldrave {
namespace {

constexpr IoResult kWhole{0, kRecordBytes};
constexpr IoResult kDiskFull{0, 0};
constexpr IoResult kIoError{EIO, 0};

struct Case {
  const char* name;
  std::vector<size_t> checks_before;   // one mark per record
  IoResult batch;                      // the one call for all of them
  std::map<size_t, IoResult> singles;  // each record written alone; whole unless listed
  size_t checks_logged;
  Replay expected;
  std::vector<std::pair<size_t, size_t>> tried;  // (record, position) of each call made again
};

TEST(Replay, GivesWhatOneCallPerRecordWouldHaveGiven) {
  // clang-format off
  const Case cases[] = {
      // name; the records' checks_before; the one call; records written alone; checks logged;
      // expected {bytes_written, code, failing, stop_at_check}; the calls made again
      {"a disk that fills inside the second record",
       {0, 0, 0}, {0, 6}, {{2, kDiskFull}}, 0,
       {6, kShortWrite, 1, std::nullopt}, {{2, 6}}},
      {"a disk that fills on a record boundary",
       {0, 0, 0}, {0, 4}, {{1, kDiskFull}, {2, kDiskFull}}, 0,
       {4, kShortWrite, 1, std::nullopt}, {{1, 4}, {2, 4}}},
      {"a failed call whose first record then goes out alone",
       {0, 0}, kIoError, {{1, kIoError}}, 0,
       {4, EIO, 1, std::nullopt}, {{0, 0}, {1, 4}}},
      {"a short record shifts the records after it",
       {0, 0, 0}, {0, 2}, {{1, {0, 4}}}, 0,
       {10, kShortWrite, 0, std::nullopt}, {{1, 2}, {2, 6}}},
      {"the later failure before a check is the one pending",
       {0, 0}, {0, 1}, {{1, kIoError}}, 0,
       {1, EIO, 0, std::nullopt}, {{1, 1}}},
      {"the run stops at the first check after the failing record",
       {0, 1, 1, 2}, {0, 4}, {{1, kIoError}}, 3,
       {8, EIO, 1, 1}, {{1, 4}, {2, 4}}},
      {"a check made after the last record stops the run there",
       {0, 0}, {0, 2}, {}, 1,
       {6, kShortWrite, 0, 0}, {{1, 2}}},
      {"a check made before the failing record does not",
       {2, 2}, kIoError, {{0, kIoError}, {1, kIoError}}, 2,
       {0, EIO, 0, std::nullopt}, {{0, 0}, {1, 0}}},
      {"records that go out alone after all leave no failure",
       {0, 0}, kIoError, {}, 5,
       {8, 0, std::nullopt, std::nullopt}, {{0, 0}, {1, 4}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RecordMark> marks;
    for (size_t checks : c.checks_before) marks.push_back({0, checks});
    std::vector<std::pair<size_t, size_t>> tried;
    Replay got = replay(marks, c.batch, c.checks_logged, [&](size_t record, size_t position) {
      tried.emplace_back(record, position);
      auto single = c.singles.find(record);
      return single == c.singles.end() ? kWhole : single->second;
    });
    EXPECT_EQ(got.bytes_written, c.expected.bytes_written);
    EXPECT_EQ(got.code, c.expected.code);
    EXPECT_EQ(got.failing, c.expected.failing);
    EXPECT_EQ(got.stop_at_check, c.expected.stop_at_check);
    EXPECT_EQ(tried, c.tried);
  }
}

TEST(WriteJournal, KeepsOneMarkPerRecordOfWhatIsAddedTogether) {
  WriteJournal journal;
  const std::vector<uint8_t> wall_record(16, 7);
  journal.add(wall_record, {3, 1});
  journal.add(std::vector<uint8_t>(4, 9), {5, 2});
  EXPECT_EQ(journal.size_in_bytes(), 20u);
  EXPECT_EQ(std::vector<RecordMark>(journal.marks().begin(), journal.marks().end()),
            (std::vector<RecordMark>{{3, 1}, {3, 1}, {3, 1}, {3, 1}, {5, 2}}));
  journal.clear();
  EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace keldrave
