// The run's side of the file layer. Its parts:
// - the transcript (io/transcript.h): the text of the write statements,
//   through its 128-byte buffer;
// - the pending failure: file operations never throw on failure; they record
//   it here and return, and the run decides at its next check whether to
//   stop. A later failure replaces an earlier one. A read of an input file
//   gives its failure back instead (ReadOutcome), and the call that makes it
//   a runtime error records it: check(place, read);
// - the files whose records wait behind (io/write_journal.h), which go out
//   before any console text does, at a close and at every stop, and the
//   places of the checks made while records waited, where a failure found
//   late is reported;
// - what became of each file the run created, for the words on standard
//   error;
// - keep(): a fact kept for the words at the end of the run, such as a
//   warning.
// A stop (the report, the read error, the keyboard interrupt) throws Stop or
// Unreadable, which only the run function catches. The calls that may stop
// the run are check(), the stops, and every call that gives MayFail
// (io/may_fail.h): the statements and the file operations, which look at
// the keyboard first. A phase reads as its checks: runtime.check(place,
// operation) is one operation and the place that reports what it left.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fs/file_system.h"
#include "io/failure.h"
#include "io/may_fail.h"
#include "io/place.h"
#include "io/stop.h"
#include "io/transcript.h"
#include "io/write_journal.h"

namespace keldrave {

inline constexpr int kInterruptStatus = 255;

// What became of a file that the run created, for the words on standard
// error after a failed run (which files are left over, incomplete or
// untouched).
enum class FileOutcome {
  created,   // created, or cut to length 0, and not yet closed
  whole,     // every byte of it written, and not yet closed
  complete,  // closed without a failure
  removed,   // deleted again
};

// A file whose writes wait behind, for the runtime to write out before
// console text and at every stop.
class WritesBehind {
 public:
  virtual bool has_pending() const = 0;
  // Writes the waiting records out and gives what came of it; checks_logged
  // is how many checks the run has logged since records began to wait. The
  // file only writes: what the outcome means for the run (the failure, the
  // console text dropped, the stop) the runtime does.
  virtual WriteOut write_pending(size_t checks_logged) = 0;

 protected:
  ~WritesBehind() = default;
};

class RecordFile;

// The key to the members of Runtime that only record files use: only a
// RecordFile can make one, so no phase calls them.
class RecordFileKey {
  friend class RecordFile;
  RecordFileKey() = default;
};

class Runtime {
 public:
  Runtime(FileSystem& fs, Console& console) : fs_(fs), console_(console), transcript_(console) {}
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime() = default;

  FileSystem& file_system() { return fs_; }
  Console& console() { return console_; }
  // Record files write behind, in as few calls as possible. The tests'
  // reference writes and reads one call per record instead, and every
  // outcome of a run must be the same both ways.
  void write_each_record_directly() { direct_ = true; }

  // The code of the pending failure, the latest not yet taken; 0 when none.
  int pending_code() const { return failure_.code; }
  // A file operation failed. It replaces any failure before it.
  void record_failure(Failure failure) { failure_ = std::move(failure); }
  // Gives the pending failure and clears it.
  Failure take_failure() { return std::exchange(failure_, Failure{}); }
  // The pending failure, as it stands.
  const Failure& pending_failure() const { return failure_; }

  // What became of each file that the run created, by name: record_outcome()
  // sets it as a file is created, closed or removed.
  void record_outcome(const std::string& file, FileOutcome outcome) { file_outcomes_[file] = outcome; }
  const std::map<std::string, FileOutcome>& file_outcomes() const { return file_outcomes_; }

  // The run's file of this name is looked up as at says, in a folder held
  // for the run (io/folder_lock.h), from now on.
  void locate(const std::string& file, FileAt at) { locations_[file] = std::move(at); }
  // Where the file of this name is looked up: by its name, unless located.
  FileAt location(const std::string& file) const;

  // Ends the run with the runtime-error report when a failure is pending:
  // the operation's own, or one that an earlier operation left pending.
  // Otherwise it logs its place, but only while records wait to be written
  // (a record that fails when it goes out later is reported at the first
  // check logged after it); with no record waiting the log is emptied.
  void check(Place place);
  void check(Place place, MayFail) { check(place); }
  // The same for a read whose failure is a runtime error here: it is
  // recorded first, replacing any failure before it.
  void check(Place place, const ReadOutcome& read);

  // Keeps a fact for the words at the end of the run (a warning): keep_fact
  // adds it to what the caller gathers. The run keeps only what it would
  // have reached with every record written at once: records still waiting
  // go out first, and one that fails there may end the run at a check made
  // after it, and then nothing is kept.
  template <typename Keep>
  void keep(Keep keep_fact) {
    write_out_records();
    keep_fact();
  }

  // Write statements. While a failure is pending they write nothing.
  MayFail write(std::string_view text);
  MayFail writeln(std::string_view text = {});
  // The one statement that writes whatever is pending.
  void writeln_regardless(std::string_view text);
  // A line to standard error, outside the transcript. Ctrl-C while it waits
  // for standard error to take it ends the run (kInterruptStatus).
  void warn(std::string_view line);
  // Text to standard error without a line end: a line rewritten in place on
  // a terminal. Ctrl-C as for warn().
  void warn_text(std::string_view text);
  // A line to standard error once the run has ended: where Ctrl-C has come
  // and standard error cannot take it now, it is dropped.
  void warn_at_end(std::string_view line);
  // Drops every line to standard error from now on: it goes where the run
  // must not write.
  void silence_warnings() { silent_ = true; }

  // Stops the run with the keyboard interrupt when the user has pressed Ctrl-C.
  void poll_interrupt();
  // Ends the run with this exit status, without a report.
  [[noreturn]] void stop(int status);
  // Ends the run because the input cannot deliver what it points to: the
  // records written before go out, then Unreadable is thrown. Without a
  // failed read of its own, it carries the failure pending then, if any.
  [[noreturn]] void stop_unreadable(Unreadable unreadable);
  // What the end of every run does last: the console buffer goes out,
  // failures or not. Gives its failure; code 0 when none. Ctrl-C while the
  // console makes it wait ends it: Stop, with kInterruptStatus.
  Failure write_out_at_end();

  // For record files writing behind, and for them alone.
  void attach(WritesBehind* file, RecordFileKey /*unused*/) { files_.push_back(file); }
  void detach(WritesBehind* file, RecordFileKey /*unused*/);
  bool writes_each_record_directly(RecordFileKey /*unused*/) const { return direct_; }
  // Where in the run a record written now is: the console buffer's length
  // and the checks logged so far.
  RecordMark record_mark(RecordFileKey /*unused*/) const { return {transcript_.mark(), checks_.size()}; }
  // Writes out this file's waiting records, as write_out_records() does for
  // all; gives whether one of them failed.
  bool write_out_records_of(WritesBehind& file, RecordFileKey /*unused*/) { return write_out_one(file); }

 private:
  // Writes out the pending records of every record file; gives whether one
  // of them failed. A failure is recorded, and may end the run at the place
  // of a check logged after the failing record. The runtime's own stops,
  // statements and keep() call it: no phase needs to know that records wait.
  bool write_out_records();
  void statement(std::string_view text, bool line_end, bool regardless);
  // Both give false when the statement ends there: a record written before
  // it has failed, so its text is dropped.
  bool put(std::string_view text, bool regardless);
  bool write_out(bool regardless);
  bool records_pending() const;
  // Writes out one file's waiting records and acts on what came of it.
  bool write_out_one(WritesBehind& file);
  // The runtime-error report for the pending failure at this place; or the
  // keyboard interrupt, when Ctrl-C comes while the console makes it wait.
  [[noreturn]] void report(Place place);

  FileSystem& fs_;
  Console& console_;
  Transcript transcript_;
  bool direct_ = false;
  bool silent_ = false;
  Failure failure_;
  std::map<std::string, FileOutcome> file_outcomes_;
  std::map<std::string, FileAt> locations_;
  std::vector<WritesBehind*> files_;
  std::vector<Place> checks_;
};

}  // namespace keldrave
