// A page or a listing written into a string, for the tests of their writers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "output/text_file.h"

namespace keldrave {

class TextSink final : public TextOut {
 public:
  TextSink() = default;
  TextSink(const TextSink&) = delete;
  TextSink& operator=(const TextSink&) = delete;
  virtual ~TextSink() = default;
  void append(std::string_view text) override { text_ += text; }
  void overwrite(uint64_t at, std::string_view text) override { text_.replace(at, text.size(), text); }
  uint64_t appended() const override { return text_.size(); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace keldrave
