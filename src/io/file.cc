#include "io/file.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "fs/error_code.h"

namespace keldrave {

File::~File() {
  if (open_) fs().close(handle_);
}

void File::open_with(Access access, bool create) {
  runtime_.poll_interrupt();
  if (open_) close().left_pending();
  const FileAt at = runtime_.location(name_);
  OpenResult opened = create ? fs().create_in(at.folder, at.name) : fs().open_in(at.folder, at.name, access);
  if (opened.code != 0) return fail(opened.code, create ? Operation::create : Operation::open);
  if (create) runtime_.record_outcome(name_, FileOutcome::created);
  open_ = true;
  handle_ = opened.handle;
  size_ = opened.size;
}

void File::open_to_write_over(const OwnFileKind& kind) {
  runtime_.poll_interrupt();
  if (open_) close().left_pending();
  const FileAt at = runtime_.location(name_);
  OpenResult opened = fs().open_to_write_in(at.folder, at.name);
  if (opened.code != 0) return fail(opened.code, Operation::create);
  // A standard stream's file moved in at the name since the checks before
  // the run: not a byte goes into it, not even the words of this refusal.
  if (const std::optional<FileId> id = fs().id_of(opened.handle)) {
    for (const auto& [stream, words] : {std::pair{Stream::output, "it is this run's standard output"},
                                        std::pair{Stream::error, "it is this run's standard error"}}) {
      if (runtime_.console().file_of(stream) != id) continue;
      fs().close(opened.handle);
      if (stream == Stream::error) runtime_.silence_warnings();
      Failure refused{kFileInUse, Operation::create, name_, {}, words};
      if (at.folder != kAsGiven) refused.at = at;
      return runtime_.record_failure(std::move(refused));
    }
  }
  if (opened.size != 0) {
    std::vector<uint8_t> start(std::min<size_t>(kind.start_bytes, static_cast<size_t>(opened.size)));
    IoResult read = fs().read_at(opened.handle, 0, start);
    if (read.code != 0 || !kind.written_by_keldrave(std::span(start).first(read.count))) {
      fs().close(opened.handle);
      if (read.code != 0) return fail(read.code, Operation::read);
      Failure refused{kFileInUse, Operation::refuse, name_, {}, kind.refusal};
      if (at.folder != kAsGiven) refused.at = at;
      return runtime_.record_failure(std::move(refused));
    }
    if (int code = fs().cut_to(opened.handle, 0); code != 0) {
      fs().close(opened.handle);
      return fail(code, Operation::create);
    }
  }
  runtime_.record_outcome(name_, FileOutcome::created);
  open_ = true;
  handle_ = opened.handle;
  size_ = 0;
}

bool File::must_be_open(Operation operation) {
  if (!open_) fail(kNotOpen, operation);
  return open_;
}

void File::fail(int code, Operation operation) {
  Failure failure{code, operation, name_};
  if (FileAt at = runtime_.location(name_); at.folder != kAsGiven) failure.at = std::move(at);
  runtime_.record_failure(std::move(failure));
}

MayFail File::close() {
  runtime_.poll_interrupt();
  if (!must_be_open(Operation::close)) return {};
  before_close();
  open_ = false;
  const auto made = runtime_.file_outcomes().find(name_);
  const bool written = made != runtime_.file_outcomes().end() &&
                       (made->second == FileOutcome::created || made->second == FileOutcome::whole);
  if (int code = fs().close(handle_); code != 0) {
    // What the system had not yet written may be lost.
    if (written) runtime_.record_outcome(name_, FileOutcome::created);
    fail(code, Operation::close);
    return {};
  }
  if (written) runtime_.record_outcome(name_, FileOutcome::complete);
  return {};
}

int64_t InputFile::size_now() {
  int64_t now = open_ ? fs().size_now(handle_) : -1;
  return now < 0 ? size_ : std::min(size_, now);
}

ReadOutcome InputFile::read_at(int64_t pos, std::span<uint8_t> dst) {
  runtime_.poll_interrupt();
  IoResult read = open_ ? fs().read_at(handle_, pos, dst) : IoResult{kNotOpen, 0, 0};
  if (read.code == 0) return {read.count, {}};
  return {0, {read.code, Operation::read, name_}};
}

}  // namespace keldrave
