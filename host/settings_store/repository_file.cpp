// host/settings_store/repository_file.cpp - parsing, writing and saving repository files.
//
// Parsing goes through a JSON library's event interface, straight into an
// attribute table, so that the file's order is kept and a wrong value is
// reported where it stands: a fast parser (rapidjson) for a file that is
// accepted, the JSON library (nlohmann-json) for the verdict on any other and
// for the problem's words and position. The fast parser works in place, so
// that each name and text it hands over lies where its JSON string began: one
// with no escape is the same bytes as in the file, and the table keeps it as a
// place there rather than a copy. It works in the file's bytes themselves
// when they hold no backslash (then it writes nothing but a NUL over each
// string's closing quote, which the builder puts back at once), else in a
// copy.
#include "host/settings_store/repository_file.h"

// The fast parser's SSE2 scan is left off: in the packaged version it lets a
// control character from U+001A to U+001F through inside a string.
#include <rapidjson/reader.h>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <utility>
#include <vector>

#include "host/control/faults.h"
#include "host/settings_store/repository_json_text.h"
#include "host/text/utf.h"

// Returns the status of `expression` when it is a failure.
#define RETURN_IF_FAILED(expression)               \
  do {                                             \
    const HRESULT failedStatus = (expression);     \
    if (FAILED(failedStatus)) return failedStatus; \
  } while (false)

namespace zynhost {

namespace {

using Json = nlohmann::json;

// A position in the bytes of a file as line and column.
ParseProblem ProblemAt(std::string_view bytes, std::size_t offset, std::string what) {
  if (offset > bytes.size()) offset = bytes.size();
  ParseProblem problem;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (bytes[i] != '\n') continue;
    ++problem.line;
    lineStart = i + 1;
  }
  problem.column = offset - lineStart + 1;
  problem.what = std::move(what);
  return problem;
}

// A character iterator that notes how far the parser has read.
class CountingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator() = default;
  CountingIterator(const char* position, const char** furthest)
      : position_(position), furthest_(furthest) {}

  reference operator*() const { return *position_; }
  CountingIterator& operator++() {
    ++position_;
    if (furthest_ != nullptr && position_ > *furthest_) *furthest_ = position_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return position_ == other.position_; }
  bool operator!=(const CountingIterator& other) const { return position_ != other.position_; }

 private:
  const char* position_ = nullptr;
  const char** furthest_ = nullptr;
};

// Builds an attribute table from the parser's events; stops at the first
// value that is not an attribute. Without `furthest` it only tells whether the
// bytes are a repository file, and states no problem: the fast first pass.
class TableBuilder {
 public:
  TableBuilder(AttributeTable* table, const char** furthest)
      : bytes_(table->FileBytes()), furthest_(furthest), table_(*table) {}

  bool null() { return Refuse("null"); }
  bool boolean(bool value) { return Refuse(value ? "true" : "false"); }
  bool number_integer(Json::number_integer_t value) {
    if (inArray_) return RefuseElement(std::to_string(value));
    return Refuse("a number");
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    if (!inArray_) return Refuse("a number");
    if (value > std::numeric_limits<std::uint32_t>::max()) {
      return RefuseElement(std::to_string(value));
    }
    numbers_.push_back(static_cast<std::uint32_t>(value));
    return Advance();
  }
  bool number_float(Json::number_float_t /*value*/, const Json::string_t& text) {
    if (inArray_) return RefuseElement(text);
    return Refuse("a number");
  }
  bool string(Json::string_t& value) {
    if (inArray_) return RefuseElement("a text");
    if (depth_ == 0) return Refuse("a text");
    if (!table_.AppendText(key_, value)) return RefuseName();
    return Advance();
  }
  bool binary(Json::binary_t& /*value*/) { return Refuse("binary data"); }
  bool start_object(std::size_t /*elements*/) {
    if (depth_ == 0) {
      depth_ = 1;
      return Advance();
    }
    if (inArray_) return RefuseElement("an object");
    return Refuse("an object");
  }
  bool key(Json::string_t& name) {
    key_ = std::move(name);
    return Advance();
  }
  bool end_object() { return Advance(); }
  bool start_array(std::size_t /*elements*/) {
    if (depth_ == 0) return Refuse("an array");
    if (inArray_) return RefuseElement("an array");
    inArray_ = true;
    numbers_.clear();
    return Advance();
  }
  bool end_array() {
    inArray_ = false;
    if (!table_.AppendNumbers(key_, numbers_)) return RefuseName();
    return Advance();
  }
  bool parse_error(std::size_t position, const std::string& /*lastToken*/,
                   const nlohmann::detail::exception& error) {
    if (furthest_ == nullptr) return false;
    // The library's text reads "[json.exception...] parse error at line L,
    // column C: what"; the position is ours to state.
    std::string_view what = error.what();
    const std::size_t column = what.find("column ");
    const std::size_t colon = column == std::string_view::npos ? column : what.find(": ", column);
    if (colon != std::string_view::npos) what.remove_prefix(colon + 2);
    problem_ = ProblemAt(bytes_, position == 0 ? 0 : position - 1, std::string(what));
    return false;
  }

  const ParseProblem& Problem() const { return problem_; }

 private:
  // Notes where the event just seen ends: the next value starts after it,
  // past blanks and separators.
  bool Advance() {
    if (furthest_ != nullptr) previousEnd_ = static_cast<std::size_t>(*furthest_ - bytes_.data());
    return true;
  }
  std::size_t ValueStart() const {
    std::size_t at = previousEnd_;
    while (at < bytes_.size()) {
      const char c = bytes_[at];
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ',' && c != ':') break;
      ++at;
    }
    return at;
  }
  bool Refuse(const std::string& found) {
    if (furthest_ == nullptr) return false;
    if (depth_ == 0) {
      problem_ = ProblemAt(bytes_, ValueStart(), "the file holds " + found + ", not a JSON object");
      return false;
    }
    problem_ =
        ProblemAt(bytes_, ValueStart(),
                  "attribute " + Json(key_).dump(-1, ' ', false, Json::error_handler_t::replace) +
                      " holds " + found + ", neither a text nor an array of unsigned integers");
    return false;
  }
  bool RefuseElement(const std::string& found) {
    if (furthest_ == nullptr) return false;
    problem_ =
        ProblemAt(bytes_, ValueStart(),
                  "attribute " + Json(key_).dump(-1, ' ', false, Json::error_handler_t::replace) +
                      " holds " + found + " in its array, not an integer from 0 to 4294967295");
    return false;
  }
  bool RefuseName() {
    if (furthest_ == nullptr) return false;
    problem_ =
        ProblemAt(bytes_, ValueStart(),
                  "an attribute's name of " + std::to_string(key_.size()) + " bytes, longer than " +
                      std::to_string(AttributeTable::kMaxNameBytes));
    return false;
  }

  std::string_view bytes_;
  const char** furthest_;
  std::size_t previousEnd_ = 0;
  int depth_ = 0;
  bool inArray_ = false;
  std::string key_;
  std::vector<std::uint32_t> numbers_;
  AttributeTable& table_;
  ParseProblem problem_;
};

// The fast reading of a repository file, by a second JSON library's event
// parser working in place on `parsed`: the file's bytes or a copy. It builds the table
// when the bytes are a repository file and gives up at anything else, leaving
// the verdict and the problem to TableBuilder. It must never accept what the
// first library refuses: its texts are checked as UTF-8 here (it would take a
// lone "\\uDC00" escape), and bytes holding a NUL, which would end its input
// early, are not given to it at all.
class FastTableBuilder {
 public:
  FastTableBuilder(AttributeTable* table, char* parsed)
      : table_(*table), file_(table->FileBytes()), parsed_(parsed) {}

  bool Null() { return false; }
  bool Bool(bool /*value*/) { return false; }
  bool Int(int /*value*/) { return false; }
  bool Uint(unsigned value) {
    if (!inArray_) return false;
    numbers_.push_back(static_cast<std::uint32_t>(value));
    return true;
  }
  bool Int64(std::int64_t /*value*/) { return false; }
  bool Uint64(std::uint64_t value) {
    if (!inArray_ || value > std::numeric_limits<std::uint32_t>::max()) return false;
    numbers_.push_back(static_cast<std::uint32_t>(value));
    return true;
  }
  bool Double(double /*value*/) { return false; }
  bool RawNumber(const char* /*text*/, rapidjson::SizeType /*length*/, bool /*copy*/) {
    return false;
  }
  bool String(const char* text, rapidjson::SizeType length, bool /*copy*/) {
    const std::string_view value = InFile(text, length);  // first: it restores the file
    if (depth_ != 1 || inArray_) return false;
    return utf::IsValid(value) && table_.AppendText(key_, value);
  }
  bool StartObject() { return depth_++ == 0; }
  bool Key(const char* text, rapidjson::SizeType length, bool /*copy*/) {
    key_ = InFile(text, length);
    return utf::IsValid(key_);
  }
  bool EndObject(rapidjson::SizeType /*members*/) { return true; }
  bool StartArray() {
    if (depth_ != 1 || inArray_) return false;
    inArray_ = true;
    numbers_.clear();
    return true;
  }
  bool EndArray(rapidjson::SizeType /*elements*/) {
    inArray_ = false;
    return table_.AppendNumbers(key_, numbers_);
  }

 private:
  // The unescaped text the parser wrote at `text`: the same place in the
  // file when the JSON string there holds no escape (its closing quote
  // follows the text, with no backslash before it), else the text in the
  // copy, which the table copies. Parsing the file's bytes themselves (which
  // hold no escape at all), the closing quote the parser overwrote goes back.
  std::string_view InFile(const char* text, std::size_t length) const {
    const auto at = static_cast<std::size_t>(text - parsed_);
    if (parsed_ == file_.data()) {
      parsed_[at + length] = '"';
      return std::string_view(text, length);
    }
    const std::string_view raw = file_.substr(at, length);
    if (at + length < file_.size() && file_[at + length] == '"' &&
        raw.find('\\') == std::string_view::npos) {
      return raw;
    }
    return std::string_view(text, length);
  }

  AttributeTable& table_;
  std::string_view file_;
  char* parsed_;
  int depth_ = 0;
  bool inArray_ = false;
  std::string_view key_;
  std::vector<std::uint32_t> numbers_;
};

// Reads the table's bytes into it by the fast parser; false when it gave up.
// It parses in place (texts are unescaped where they stand, and the parser's
// own stack, whose first use is undefined behaviour in the packaged version,
// stays unused): in the bytes themselves when no escape can move a text, else
// in a copy. Either is NUL-terminated, as the in-place stream wants.
bool ParseFast(AttributeTable* table) {
  std::string& bytes = table->FileBytesInPlace();
  if (std::string_view(bytes).find('\0') != std::string_view::npos) return false;
  std::string copy;
  char* parsed = bytes.data();
  if (std::string_view(bytes).find('\\') != std::string_view::npos) {
    copy = bytes;
    parsed = copy.data();
  }
  // A text attribute takes four quotes, and any attribute at least seven
  // bytes ("a":"", or "a":[], and a comma): room for as many attributes as
  // the fewer of those allows, so that a large file's table is not copied
  // into fresh memory as it grows, nor a file of quotes given more room than
  // a file could fill.
  const auto quotes = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '"'));
  table->ReserveForAppending(std::min(quotes / 4, bytes.size() / 7 + 1));
  FastTableBuilder builder(table, parsed);
  rapidjson::InsituStringStream stream(parsed);
  rapidjson::Reader reader;
  return !reader.Parse<rapidjson::kParseInsituFlag>(stream, builder).IsError();
}

// Removes the temporary file, once the save has created it, unless the save
// got it renamed into place: a file found under its name is never this
// save's to remove.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::filesystem::path temp) : temp_(std::move(temp)) {}
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  ~TempFileGuard() {
    if (created_) os::RemoveFile(temp_);
  }
  bool* Created() { return &created_; }
  void Disarm() { created_ = false; }

 private:
  std::filesystem::path temp_;
  bool created_ = false;
};

// An injected failure of a save step, or nothing.
std::optional<HRESULT> InjectedFailure(std::string_view step) {
  const std::optional<int> injected = InjectedResult(step);
  if (!injected.has_value() || SUCCEEDED(*injected)) return std::nullopt;
  return *injected;
}

}  // namespace

std::optional<AttributeTable> ParseRepositoryFile(std::string bytes, ParseProblem* problem) {
  // A repository file is read by the fast parser; what it gives up on (a
  // byte order mark, say) by the first library straight from the bytes. Only
  // a file that is refused is parsed once more, noting how far the parser has
  // read, so that the problem is stated where it stands.
  AttributeTable table(std::move(bytes));
  if (ParseFast(&table)) {
    table.Index();
    return table;
  }
  const std::string_view view = table.FileBytes();
  table.Clear();
  {
    TableBuilder first(&table, nullptr);
    if (Json::sax_parse(view.data(), view.data() + view.size(), &first,
                        nlohmann::json::input_format_t::json, true, false)) {
      table.Index();
      return table;
    }
  }
  table.Clear();
  const char* furthest = view.data();
  TableBuilder builder(&table, &furthest);
  const CountingIterator first(view.data(), &furthest);
  const CountingIterator last(view.data() + view.size(), nullptr);
  if (!Json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true, false)) {
    *problem = builder.Problem();
    return std::nullopt;
  }
  table.Index();
  return table;
}

std::string ReasonOf(const ParseProblem& problem) {
  return "line " + std::to_string(problem.line) + ", column " + std::to_string(problem.column) +
         ": " + problem.what;
}

std::string RefusalLine(const std::filesystem::path& file, const std::string& reason) {
  return "zynhost: refused repository file " + os::PathToUtf8(file) + ": " +
         utf::Printable(reason) + " (the file is left as it is)\n";
}

void ReportLine(const std::string& line) {
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

HRESULT ReadRepositoryBytes(const std::filesystem::path& file, std::uint64_t maxBytes, bool* exists,
                            std::string* bytes, std::string* reason) {
  const std::error_code error = os::ReadRegularFile(file, maxBytes, bytes);
  *exists = !error;
  if (!error || error == std::errc::no_such_file_or_directory) return S_OK;
  if (error == std::errc::not_supported) {
    *reason = "it is not a regular file";
    return E_FAIL;
  }
  if (error == std::errc::file_too_large) {
    *reason = "it is larger than the limit of " + std::to_string(maxBytes) + " bytes";
    return E_FAIL;
  }
  *reason = "it cannot be read: " + error.message();
  return StatusOf(error);
}

std::optional<FileContent> ReadRepositoryContent(const std::filesystem::path& file,
                                                 std::uint64_t maxBytes, std::string* reason) {
  FileContent content;
  std::string bytes;
  if (FAILED(ReadRepositoryBytes(file, maxBytes, &content.exists, &bytes, reason))) {
    return std::nullopt;
  }
  if (!content.exists) return content;
  ParseProblem problem;
  std::optional<AttributeTable> attributes = ParseRepositoryFile(std::move(bytes), &problem);
  if (!attributes.has_value()) {
    *reason = ReasonOf(problem);
    return std::nullopt;
  }
  content.attributes = std::move(*attributes);
  return content;
}

std::optional<FileContent> LoadRepositoryFile(const std::filesystem::path& file,
                                              std::uint64_t maxBytes) {
  std::string reason;
  std::optional<FileContent> content = ReadRepositoryContent(file, maxBytes, &reason);
  if (!content.has_value()) ReportLine(RefusalLine(file, reason));
  return content;
}

namespace {

// A decimal number from 0 to `largest` (digits only, no sign, no blank), or
// nothing.
std::optional<std::uint64_t> NumberIn(std::string_view text, std::uint64_t largest) {
  if (text.empty()) return std::nullopt;
  std::uint64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (number > (largest - digit) / 10) return std::nullopt;
    number = number * 10 + digit;
  }
  return number;
}

// The variable's number when it is set to one from 0 to `largest`; the
// default, with one warning line, when it is set to anything else.
std::uint64_t LimitFromEnvironment(const char* variable, std::uint64_t largest,
                                   std::uint64_t fallback, const char* unit) {
  const char* value = os::EnvironmentValue(variable);
  if (value == nullptr) return fallback;
  if (const std::optional<std::uint64_t> number = NumberIn(value, largest)) return *number;
  ReportLine(std::string("zynhost: warning: ") + variable + " is '" + utf::Printable(value) +
             "', not a whole number of " + unit + " from 0 to " + std::to_string(largest) +
             "; using the default, " + std::to_string(fallback) + ", instead\n");
  return fallback;
}

}  // namespace

RepositoryLimits RepositoryLimitsFromEnvironment() {
  RepositoryLimits limits;
  limits.maxBytes =
      LimitFromEnvironment("ZYNHOST_MAX_REPOSITORY_BYTES", RepositoryLimits::kLargestMaxBytes,
                           RepositoryLimits::kDefaultMaxBytes, "bytes");
  limits.lockTimeout = std::chrono::milliseconds(static_cast<std::int64_t>(LimitFromEnvironment(
      "ZYNHOST_LOCK_TIMEOUT_MS", RepositoryLimits::kLargestLockTimeoutMs,
      static_cast<std::uint64_t>(RepositoryLimits::kDefaultLockTimeout.count()), "milliseconds")));
  return limits;
}

HRESULT StatusOf(const std::error_code& error) {
  if (!error) return S_OK;
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
      error == std::errc::read_only_file_system) {
    return E_ACCESSDENIED;
  }
  if (error == std::errc::not_enough_memory) return E_OUTOFMEMORY;
  return E_FAIL;
}

namespace {

// `prefix` + as much of `name` as fits + `suffix`, cut at a character: a name
// the system's limit on file names allows however long the file's own name
// is (the lock and temporary names of a link's target, say).
std::filesystem::path FittingName(const std::filesystem::path& file, std::string_view prefix,
                                  std::string_view suffix) {
  std::string name = os::PathToUtf8(file.filename());
  while (!name.empty() && !os::FileNameFits(std::string(prefix) + name + std::string(suffix))) {
    name.pop_back();
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) {
      name.pop_back();
    }
    // What is left of a character cut in two goes too.
    if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.pop_back();
  }
  return file.parent_path() / os::PathFromUtf8(std::string(prefix) + name + std::string(suffix));
}

// What begins the name of every temporary file of `file`: ".F." (F cut so
// that the longest temporary name fits).
std::string TempPrefixOf(const std::filesystem::path& file) {
  // "." pid (up to 20 digits) "-" counter (up to 20) "-" 8 hex digits ".tmp"
  constexpr std::string_view kLongestTail =
      ".00000000000000000000-00000000000000000000-00000000.tmp";
  const std::string fitting = os::PathToUtf8(FittingName(file, ".", kLongestTail).filename());
  return fitting.substr(0, fitting.size() - kLongestTail.size() + 1);
}

// The process id in a temporary file's name when it is one of `prefix`'s
// ("PREFIX<pid>-<counter>-<hex>.tmp"); 0 for the one name without a saver of
// its own (".F.tmp", an older host's); nothing for any other name.
std::optional<std::uint64_t> SaverOfTempName(std::string_view name, std::string_view prefix) {
  constexpr std::string_view kSuffix = ".tmp";
  if (prefix.size() > 1 && name == std::string(prefix.substr(0, prefix.size() - 1)) + ".tmp") {
    return 0;
  }
  if (name.size() <= prefix.size() + kSuffix.size() || name.substr(0, prefix.size()) != prefix ||
      name.substr(name.size() - kSuffix.size()) != kSuffix) {
    return std::nullopt;
  }
  std::string_view tail = name.substr(prefix.size(), name.size() - prefix.size() - kSuffix.size());
  const std::size_t firstDash = tail.find('-');
  const std::size_t secondDash =
      firstDash == std::string_view::npos ? std::string_view::npos : tail.find('-', firstDash + 1);
  if (secondDash == std::string_view::npos) return std::nullopt;
  const std::optional<std::uint64_t> pid =
      NumberIn(tail.substr(0, firstDash), std::numeric_limits<std::uint64_t>::max());
  const std::optional<std::uint64_t> counter =
      NumberIn(tail.substr(firstDash + 1, secondDash - firstDash - 1),
               std::numeric_limits<std::uint64_t>::max());
  const std::string_view random = tail.substr(secondDash + 1);
  const bool hex =
      !random.empty() && random.find_first_not_of("0123456789abcdef") == std::string_view::npos;
  if (!pid.has_value() || !counter.has_value() || !hex) return std::nullopt;
  return *pid;
}

// A number no other temporary name of this process has had, and one that
// another process is unlikely to pick with the same process id.
std::pair<std::uint64_t, std::uint32_t> NextTempNumbers() {
  static std::atomic<std::uint64_t> counter{0};
  static const std::uint32_t salt = std::random_device{}();
  const std::uint64_t number = counter.fetch_add(1);
  const auto time =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::uint64_t mixed = (number * 0x9E3779B97F4A7C15ULL) ^ time ^ salt;
  mixed ^= mixed >> 29;
  mixed *= 0xBF58476D1CE4E5B9ULL;
  mixed ^= mixed >> 32;
  return {number, static_cast<std::uint32_t>(mixed)};
}

// The line on standard error about a save that failed at `step`.
std::string SaveFailureLine(const std::filesystem::path& file, std::string_view step,
                            const std::string& reason) {
  return "zynhost: cannot save repository file " + os::PathToUtf8(file) + ": the " +
         std::string(step) + " step failed: " + reason + "; the file is left as it is\n";
}

// Why an injected failure failed a step.
std::string InjectedReason(HRESULT status) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(status));
  return std::string("an injected failure (") + code + ")";
}

// The file that `file` stands for: the regular file its links (of the file
// or of a folder above it) lead to, or, for a file not there yet, its name
// in the resolved folder; one path for one file, however it was reached. A
// link that leads nowhere, or in a loop, stays as it is: the reread refuses
// it.
std::filesystem::path ResolvedFile(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(file, error);
  if (!error) return resolved;
  // A file that is not there is reported as an error too, besides its type.
  const std::filesystem::file_status status = std::filesystem::symlink_status(file, error);
  if (status.type() != std::filesystem::file_type::not_found) return file;
  resolved = std::filesystem::canonical(file.parent_path(), error);
  if (error) return file;
  return resolved / file.filename();
}

}  // namespace

std::filesystem::path LockFileOf(const std::filesystem::path& file) {
  return FittingName(file, ".", ".lock");
}

std::filesystem::path TempFileOf(const std::filesystem::path& file) {
  const auto [number, random] = NextTempNumbers();
  char tail[64];
  std::snprintf(tail, sizeof tail, "%llu-%llu-%08x.tmp",
                static_cast<unsigned long long>(os::CurrentProcessId()),
                static_cast<unsigned long long>(number), static_cast<unsigned>(random));
  return file.parent_path() / os::PathFromUtf8(TempPrefixOf(file) + tail);
}

void RemoveLeftoverTempFiles(const std::filesystem::path& file) {
  const std::string prefix = TempPrefixOf(file);
  const std::uint64_t self = os::CurrentProcessId();
  std::error_code error;
  std::vector<std::filesystem::path> leftovers;
  for (std::filesystem::directory_iterator entry(file.parent_path(), error), end;
       !error && entry != end; entry.increment(error)) {
    const std::string name = os::PathToUtf8(entry->path().filename());
    const std::optional<std::uint64_t> saver = SaverOfTempName(name, prefix);
    if (!saver.has_value()) continue;
    // Under the lock, no saver of this file writes: one of this process's
    // (a thread's that could not remove it) or a process that has gone left
    // it. A running process of that id is left its file, in case it is still
    // the saver that made it.
    if (*saver != 0 && *saver != self && os::ProcessMayBeRunning(*saver)) continue;
    leftovers.push_back(entry->path());
  }
  // A leftover that cannot be removed only takes room: the save's own
  // temporary name is new.
  for (const std::filesystem::path& leftover : leftovers) (void)os::RemoveFile(leftover);
}

HRESULT LockStep(const std::filesystem::path& file, std::chrono::milliseconds timeout,
                 os::FileLock* lock, std::filesystem::path* destination) {
  if (const std::optional<HRESULT> injected = InjectedFailure("RepositorySave::Lock")) {
    ReportLine(SaveFailureLine(file, "lock", InjectedReason(*injected)));
    return *injected;
  }
  if (const std::error_code error = os::CreateFolders(file.parent_path())) {
    ReportLine(SaveFailureLine(file, "lock", "its folder cannot be made: " + error.message()));
    return StatusOf(error);
  }
  // The lock belongs to the file the path leads to. Should a link change
  // between resolving it and holding the lock, the lock is taken anew for
  // its new target, a few times at most.
  constexpr int kAttempts = 4;
  for (int attempt = 1;; ++attempt) {
    const std::filesystem::path resolved = ResolvedFile(file);
    const std::filesystem::path lockFile = LockFileOf(resolved);
    const std::error_code error = lock->Acquire(lockFile, timeout);
    if (error == std::errc::timed_out) {
      ReportLine("zynhost: cannot save repository file " + os::PathToUtf8(file) +
                 ": another holder kept its lock " + os::PathToUtf8(lockFile) + " for " +
                 std::to_string(timeout.count()) +
                 " ms, the longest a save waits (ZYNHOST_LOCK_TIMEOUT_MS); the file is left as "
                 "it is\n");
      return kLockTimedOut;
    }
    if (error) {
      const std::string why = error == std::errc::too_many_symbolic_link_levels
                                  ? "it is a symbolic link, which is never followed"
                                  : error.message();
      ReportLine(SaveFailureLine(
          file, "lock", "the lock file " + os::PathToUtf8(lockFile) + " cannot be opened: " + why));
      return StatusOf(error);
    }
    if (ResolvedFile(file) == resolved || attempt == kAttempts) {
      *destination = resolved;
      return S_OK;
    }
    lock->Release();
  }
}

HRESULT RereadStep(const SaveTarget& target, const std::filesystem::path& destination,
                   std::optional<AttributeTable>* onDisk) {
  if (const std::optional<HRESULT> injected = InjectedFailure("RepositorySave::Reread")) {
    ReportLine(SaveFailureLine(target.file, "reread", InjectedReason(*injected)));
    return *injected;
  }
  std::string bytes;
  bool exists = false;
  std::string reason;
  if (const HRESULT status =
          ReadRepositoryBytes(destination, target.limits.maxBytes, &exists, &bytes, &reason);
      FAILED(status)) {
    ReportLine(RefusalLine(target.file, reason));
    return status;
  }
  if (exists == target.memory->fileExists && bytes == target.memory->attributes.FileBytes()) {
    onDisk->reset();
    return S_OK;
  }
  if (!exists) {
    onDisk->emplace();
    return S_OK;
  }
  ParseProblem problem;
  *onDisk = ParseRepositoryFile(std::move(bytes), &problem);
  if (!onDisk->has_value()) {
    ReportLine(RefusalLine(target.file, ReasonOf(problem)));
    return E_FAIL;
  }
  return S_OK;
}

AttributeTable* MergeStep(const SaveTarget& target, std::optional<AttributeTable>* onDisk,
                          std::string* bytes, AttributeTable::Relocation* relocation) {
  AttributeTable* merged = &target.memory->attributes;
  if (onDisk->has_value()) {
    merged = &**onDisk;
    const AttributeTable& ours = target.memory->attributes;
    for (std::size_t position = 0; position < ours.Size(); ++position) {
      if (ours.Changed(position)) merged->Write(ours.Name(position), ours.Value(position));
    }
  }
  *bytes = merged->Serialize(relocation);
  return merged;
}

HRESULT WriteTempStep(const SaveTarget& target, const std::filesystem::path& temp,
                      const std::filesystem::path& destination, std::string_view bytes,
                      os::OutputFile* output, bool* created) {
  if (const std::optional<HRESULT> injected = InjectedFailure("RepositorySave::WriteTemp")) {
    ReportLine(SaveFailureLine(target.file, "write", InjectedReason(*injected)));
    return *injected;
  }
  // A file that its next lookup would refuse is never written.
  if (bytes.size() > target.limits.maxBytes) {
    ReportLine(SaveFailureLine(
        target.file, "write",
        "the file would be " + std::to_string(bytes.size()) + " bytes, larger than the limit of " +
            std::to_string(target.limits.maxBytes) + " bytes (ZYNHOST_MAX_REPOSITORY_BYTES)"));
    return kFileTooLarge;
  }
  RemoveLeftoverTempFiles(destination);
  // The name is this save's own, and whatever is found there (a link
  // included) is never written through: the save fails instead.
  if (const std::error_code error = output->CreateNew(temp)) {
    ReportLine(SaveFailureLine(
        target.file, "temporary file",
        os::PathToUtf8(temp.filename()) + " cannot be created: " + error.message()));
    return StatusOf(error);
  }
  *created = true;
  // The owner first: giving a file away may clear its set-ID bits.
  std::string what = "the owner and group";
  std::error_code error = output->TakeOwnerOf(destination);
  if (!error) {
    what = "the permission bits";
    error = output->TakePermissionsOf(destination);
  }
  if (!error) error = output->TakeExtendedAttributesOf(destination, &what);
  if (error) {
    ReportLine(SaveFailureLine(target.file, "temporary file",
                               what + " of the file cannot be kept: " + error.message()));
    return StatusOf(error);
  }
  if (const std::error_code written = output->Write(bytes)) {
    ReportLine(SaveFailureLine(target.file, "write", written.message()));
    return StatusOf(written);
  }
  return S_OK;
}

HRESULT FlushStep(const std::filesystem::path& file, os::OutputFile* output) {
  if (const std::optional<HRESULT> injected = InjectedFailure("RepositorySave::Flush")) {
    ReportLine(SaveFailureLine(file, "flush", InjectedReason(*injected)));
    return *injected;
  }
  std::error_code error = output->Flush();
  if (const std::error_code closed = output->Close(); !error) error = closed;
  if (error) {
    ReportLine(SaveFailureLine(file, "flush", error.message()));
    return StatusOf(error);
  }
  return S_OK;
}

HRESULT RenameStep(const std::filesystem::path& file, const std::filesystem::path& temp,
                   const std::filesystem::path& destination) {
  if (const std::optional<HRESULT> injected = InjectedFailure("RepositorySave::Rename")) {
    ReportLine(SaveFailureLine(file, "rename", InjectedReason(*injected)));
    return *injected;
  }
  if (const std::error_code error = os::RenameFile(temp, destination)) {
    ReportLine(SaveFailureLine(file, "rename", error.message()));
    return StatusOf(error);
  }
  return S_OK;
}

HRESULT FlushFolderStep(const std::filesystem::path& file, const std::filesystem::path& folder) {
  HRESULT status = S_OK;
  std::string reason;
  if (const std::optional<HRESULT> injected = InjectedFailure("RepositorySave::FlushFolder")) {
    status = *injected;
    reason = InjectedReason(*injected);
  } else if (const std::error_code error = os::FlushFolder(folder)) {
    status = StatusOf(error);
    reason = error.message();
  }
  if (SUCCEEDED(status)) return S_OK;
  ReportLine("zynhost: cannot save repository file " + os::PathToUtf8(file) +
             ": the folder flush step failed: " + reason +
             "; the new file is in place, but it may not survive a power loss\n");
  return status;
}

void UnlockStep(os::FileLock* lock) { lock->Release(); }

HRESULT SaveRepositoryFile(const SaveTarget& target) {
  if (target.file.empty()) return E_FAIL;  // no settings folder to save into

  // The file lock first, and only then this process's: a long wait for
  // another process keeps no reader or writer of this process waiting.
  os::FileLock lock;
  std::filesystem::path destination;
  RETURN_IF_FAILED(LockStep(target.file, target.limits.lockTimeout, &lock, &destination));
  const std::lock_guard<std::mutex> memory(target.memory->mutex);
  std::optional<AttributeTable> onDisk;
  RETURN_IF_FAILED(RereadStep(target, destination, &onDisk));
  std::string bytes;
  AttributeTable::Relocation relocation;
  AttributeTable* merged = MergeStep(target, &onDisk, &bytes, &relocation);

  const std::filesystem::path temp = TempFileOf(destination);
  TempFileGuard guard(temp);
  {
    os::OutputFile output;
    RETURN_IF_FAILED(WriteTempStep(target, temp, destination, bytes, &output, guard.Created()));
    RETURN_IF_FAILED(FlushStep(target.file, &output));
  }
  RETURN_IF_FAILED(RenameStep(target.file, temp, destination));
  guard.Disarm();

  // The file now holds the merged attributes: so does memory, whether or not
  // the folder's flush succeeds.
  merged->Adopt(std::move(bytes), std::move(relocation));
  if (merged != &target.memory->attributes) target.memory->attributes = std::move(*merged);
  target.memory->fileExists = true;

  const HRESULT flushed = FlushFolderStep(target.file, destination.parent_path());
  UnlockStep(&lock);
  return flushed;
}

}  // namespace zynhost
