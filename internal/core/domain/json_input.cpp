#include "internal/core/domain/json_input.hpp"

#include <charconv>
#include <system_error>
#include <utility>

#include "internal/core/domain/json_string.hpp"
#include "internal/sys/utf8.hpp"

namespace vexlat::domain {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kReplacementEscape = "\\ufffd";

// Strings at least this long are skipped past the library's lexer.
constexpr size_t kSkipFrom = 4096;

// The reader's error quotes at most this many bytes of the token it was reading,
// and no error text grows beyond kMaxError.
constexpr size_t kMaxQuoted = 80;
constexpr size_t kMaxError = 1024;

}  // namespace

// The next chunk: a run of ASCII up to a quote (which ends it), a backslash or
// a line break, one UTF-8 character, one escape (a surrogate pair whole), or
// the replacement of what the library would refuse.
void JsonInput::fill() {
  quiet_ = 0;
  if (pos_ >= text_.size()) {
    chunk_ = {};
    return;
  }
  const auto byte = static_cast<unsigned char>(text_[pos_]);
  size_t length = 1;
  std::string_view replacement;
  if (byte == '\\') {
    const long v = UnicodeEscapeAt(text_, pos_);
    if (v < 0) {
      length = 2;  // another escape, or a broken one the library reports
    } else if (IsHighSurrogate(v) && IsLowSurrogate(UnicodeEscapeAt(text_, pos_ + 6))) {
      length = 12;
    } else if (IsHighSurrogate(v) || IsLowSurrogate(v)) {
      length = 6;
      replacement = kReplacementEscape;
    } else {
      length = 6;
    }
  } else if (byte >= 0x80) {
    length = sys::DecodeUtf8(text_, pos_).length;
    if (length == 0) {
      length = 1;
      replacement = kReplacement;
    }
  } else if (byte != '"') {
    auto ends = [](unsigned char b) { return b >= 0x80 || b == '\\' || b == '"' || b == '\n'; };
    while (pos_ + length < text_.size() && !ends(static_cast<unsigned char>(text_[pos_ + length]))) ++length;
    if (pos_ + length < text_.size() && text_[pos_ + length] == '"') ++length;
  }
  if (replacement.empty()) {
    chunk_ = text_.substr(pos_, length);  // a broken escape may be cut by the text's end
    length = chunk_.size();
  } else {
    chunk_ = replacement;
  }
  pos_ += length;
  // Inside a string only a quote, a backslash or a line break changes what is
  // tracked, and none stands before the last byte of a chunk that starts with neither.
  if (inString_ && !escaped_ && byte != '\\' && byte != '\n') quiet_ = chunk_.size() - 1;
}

void JsonInput::popTracked() {
  const auto c = static_cast<unsigned char>(chunk_.front());
  chunk_.remove_prefix(1);
  if (c == '\n') skippedOnLine_ = 0;
  if (inString_) {
    if (escaped_) {
      escaped_ = false;
    } else if (c == '\\') {
      escaped_ = true;
    } else if (c == '"') {
      inString_ = false;
    }
  } else if (c == '"') {
    // A quote is always the last byte of its chunk, so a skip starts right after it.
    inString_ = true;
    if (startsToken()) quotedSkip_.reset();
    if (lastOutside_ == ':') skipBody();
    lastOutside_ = '"';
  } else if (c > ' ') {  // not white space
    if ((c == '-' || (c >= '0' && c <= '9')) && startsToken()) quotedSkip_.reset();
    lastOutside_ = static_cast<char>(c);
  }
  if (!inString_ && c >= 'a' && c <= 'z') {
    if (word_.size() < 6) word_ += static_cast<char>(c);
  } else {
    word_.clear();
  }
  if (chunk_.empty()) fill();
}

// Right after a word that is not a whole literal, a quote, a digit or a minus
// is the byte the library's literal fails at, not the start of a string or a
// number, and the literal's token still quotes what came before.
bool JsonInput::startsToken() const {
  return word_.empty() || word_ == "true" || word_ == "false" || word_ == "null";
}

// At the first byte of a member's string value: passes a long body that stands
// as the library takes it up to its closing quote.
void JsonInput::skipBody() {
  if (text_.size() - pos_ <= kSkipFrom) return;
  const auto body = MeasureBody(text_, pos_);
  if (!body || body->end - pos_ < kSkipFrom) return;
  skipped_ = Skipped{text_.substr(pos_, body->end - pos_), body->size};
  quotedSkip_ = std::string(skipped_->text.substr(skipped_->text.size() - kMaxQuoted));
  skippedOnLine_ += body->end - pos_;
  pos_ = body->end;
}

std::optional<JsonInput::Skipped> JsonInput::TakeSkipped() { return std::exchange(skipped_, std::nullopt); }

void JsonInput::Store(const Skipped& skipped, std::string& to) {
  if (owned_.empty()) {
    to.resize(skipped.size);
    DecodeBody(skipped.text, to.data());
    return;
  }
  unread_.reserve(chunk_.size() + text_.size() - pos_);
  unread_.append(chunk_).append(text_.substr(pos_));
  text_ = unread_;
  chunk_ = text_.substr(0, chunk_.size());
  pos_ = chunk_.size();
  // The value is written over the text from its first byte, never ahead of what is still to be read.
  DecodeBody(skipped.text, owned_.data());
  owned_.resize(skipped.size);
  to = std::exchange(owned_, std::string());
}

std::string JsonInput::ErrorText(std::string_view libraryText) const {
  std::string text(libraryText);
  // "... parse error at line L, column C: ...": C counts what the library read.
  const size_t line = text.find("parse error at line ");
  const size_t column = text.find(", column ", line);
  if (skippedOnLine_ > 0 && line != std::string::npos && column != std::string::npos) {
    const size_t begin = column + std::string_view(", column ").size();
    size_t read = 0;
    const auto [end, fault] = std::from_chars(text.data() + begin, text.data() + text.size(), read);
    if (fault == std::errc()) {
      text.replace(begin, static_cast<size_t>(end - (text.data() + begin)), std::to_string(read + skippedOnLine_));
    }
  }
  // The quoted "" stands for the skipped string, of which the cut keeps only the end.
  constexpr std::string_view quoted = "last read: '\"\"";
  const size_t quote = text.find(quoted);
  if (quotedSkip_ && quote != std::string::npos) {
    text.replace(quote + quoted.size() - 2, 2, "\"" + *quotedSkip_ + "\"");
  }
  return CapReaderError(text);
}

std::string CapReaderError(std::string_view text) {
  // Where a cut falls inside a UTF-8 character, it moves on to the next whole one.
  auto whole = [&](size_t at) {
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
  };
  constexpr std::string_view opening = "last read: '";
  std::string out;
  const size_t from = text.find(opening);
  if (from != std::string_view::npos) {
    const size_t begin = from + opening.size();
    // The quote closes at the end, or before the "expected" part that may follow it.
    size_t end = text.rfind("'; expected ");
    if (end == std::string_view::npos || end < begin) end = text.ends_with('\'') ? text.size() - 1 : text.size();
    if (end - begin > kMaxQuoted) {
      out.append(text.substr(0, begin)).append("...").append(text.substr(whole(end - kMaxQuoted)));
      text = out;
    }
  }
  if (text.size() > kMaxError) {  // a form not known here
    size_t cut = kMaxError;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut);
  }
  return std::string(text);
}

}  // namespace vexlat::domain
