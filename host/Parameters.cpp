#include "host/Parameters.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "diagnose/ContentKeys.h"
#include "host/Parse.h"
#include "platform/foundation/Json.h"

namespace host {

using DIZivadoVevadiro::platform::Array;
using DIZivadoVevadiro::platform::Dictionary;
using DIZivadoVevadiro::platform::Value;

Value optionRecord(const char* value, const char* bold) {
  return Dictionary{{"value", value}, {"bold", bold}};
}

// This is what buildParameters uses when no content file is named, and manyOptionsContent and
// emojiContent copy it and replace some entries. A key added or changed here therefore shows up in
// those two as well, while arabicContent and longContent spell out every key themselves.
Value exampleContent() {
  return Dictionary{
      {"diseaseId", "D-1"},
      {"itemIds", Array{"I-1", "I-2"}},
      {"from", "result_page"},
      {"submitText", "Submit"},
      {"endTitle", "Thank you!"},
      {"endDesc", "Your answer helps us make the diagnosis better."},
      {"homeTitle", "Was this diagnosis right?"},
      {"homeYesOption", "Yes"},
      {"homeNoOption", "No"},
      {"homeNotsureOption", "Not sure"},
      {"noPanelDesc", "What was wrong with it?"},
      {"noPanelOption", Array{optionRecord("The symptoms do not match mine", "symptoms"),
                              optionRecord("I already know a different cause", "different cause"),
                              optionRecord("The advice was too general", "too general"),
                              optionRecord("Something else", "else")}},
      {"notsurePanelDesc", "What made you unsure?"},
      {"notsurePanelOption", Array{optionRecord("I need to see a doctor first", "doctor"),
                                   optionRecord("The words were hard to follow", "hard to follow")}},
      {"passiveDiagnose", 0},
  };
}

// The keys, ids and `from` stay the same as in exampleContent; only the displayed texts are
// Arabic, which gives right-to-left text to lay out. The "not sure" list has a single record.
Value arabicContent() {
  return Dictionary{
      {"diseaseId", "D-1"},
      {"itemIds", Array{"I-1", "I-2"}},
      {"from", "result_page"},
      {"submitText", "إرسال"},
      {"endTitle", "شكرًا لك!"},
      {"endDesc", "إجابتك تساعدنا على تحسين التشخيص."},
      {"homeTitle", "هل كان هذا التشخيص صحيحًا؟"},
      {"homeYesOption", "نعم"},
      {"homeNoOption", "لا"},
      {"homeNotsureOption", "لست متأكدًا"},
      {"noPanelDesc", "ما الخطأ فيه؟"},
      {"noPanelOption",
       Array{optionRecord("الأعراض لا تطابق أعراضي", "الأعراض"), optionRecord("أعرف سببًا آخر", "سببًا آخر"),
             optionRecord("النصيحة عامة جدًا", "عامة جدًا"), optionRecord("شيء آخر", "آخر")}},
      {"notsurePanelDesc", "ما الذي جعلك غير متأكد؟"},
      {"notsurePanelOption", Array{optionRecord("أحتاج إلى رؤية طبيب أولًا", "طبيب")}},
      {"passiveDiagnose", 0},
  };
}

// Every displayed text except the "not sure" panel's is stretched to a long phrase or sentence, so
// titles, options and the submit text have to wrap or be cut.
Value longContent() {
  return Dictionary{
      {"diseaseId", "D-1"},
      {"itemIds", Array{"I-1", "I-2"}},
      {"from", "result_page"},
      {"submitText", "Send my answer to the team that reviews the diagnoses"},
      {"endTitle", "Thank you very much for taking the time to tell us what you think"},
      {"endDesc",
       "Every answer is read by the people who build the diagnosis, and answers like yours are the main way "
       "we find out where it goes wrong and how to make it better for everyone who uses it."},
      {"homeTitle",
       "Looking at everything you told us and at the result on this screen, would you say that this "
       "diagnosis was right for you?"},
      {"homeYesOption", "Yes, it was right"},
      {"homeNoOption", "No, it was wrong"},
      {"homeNotsureOption", "I am not sure"},
      {"noPanelDesc",
       "We are sorry it did not fit. Which of the following best describes what was wrong with the "
       "diagnosis you were given?"},
      {"noPanelOption",
       Array{
           optionRecord(
               "The symptoms that the diagnosis describes do not match the symptoms that I actually have",
               "do not match"),
           optionRecord("A doctor has already told me that the cause of my symptoms is something different",
                        "something different"),
           optionRecord("The advice that came with the diagnosis was far too general to be of any use to me",
                        "too general"),
           optionRecord("Something else that is not in this list", "not in this list")}},
      {"notsurePanelDesc", "What made you unsure about the diagnosis?"},
      {"notsurePanelOption", Array{optionRecord("I need to see a doctor first", "doctor")}},
      {"passiveDiagnose", 0},
  };
}

// Gives the "no" panel twenty numbered options of uneven length and the end page a long
// description; everything else comes from exampleContent.
Value manyOptionsContent() {
  static const char* const kParts[] = {"leaves", "stems", "roots", "flowers", "fruit"};
  static const char* const kSigns[] = {
      "turned yellow at the edges and then brown", "grew pale spots that spread within a few days",
      "wilted in the afternoon although the soil was wet", "showed a fine white coating like flour"};
  Array options;
  // Five parts and four signs share no common factor, so the twenty rounds meet each pairing once
  // and no two options read alike apart from their number. Every third one, seven in all, gets the
  // longer ending. For i = 6 the text is "7. The stems wilted in the afternoon although the soil
  // was wet, starting with the oldest ones near the soil", with "stems" as its bold part.
  for (int i = 0; i < 20; ++i) {
    const std::string value = std::to_string(i + 1) + ". The " + kParts[i % 5] + " " + kSigns[i % 4] +
                              (i % 3 == 0 ? ", starting with the oldest ones near the soil" : "");
    options.push_back(Dictionary{{"value", value}, {"bold", kParts[i % 5]}});
  }
  // Copies the dictionary while the temporary Value is still alive; a pointer kept instead would
  // outlast it.
  Dictionary content = *exampleContent().dictionary();
  content["noPanelDesc"] = "Which of these did you see on the plant?";
  content["noPanelOption"] = std::move(options);
  content["endDesc"] =
      "Every answer is read by the people who build the diagnosis. Answers like yours are the main way we "
      "find out where it goes wrong, which signs it confuses, and how to make it better for everyone who "
      "uses it. Thank you for taking the time to go through the whole list.";
  return content;
}

// Several of these symbols are more than one code point: the thumb carries a skin tone, the family
// is three people held together by joiners, and each flag is a pair of letters. They exercise text
// handling that would split or miscount such sequences, so keep them whole when editing.
Value emojiContent() {
  Dictionary content = *exampleContent().dictionary();
  content["homeTitle"] = "Was this diagnosis right? 🌱";
  content["homeYesOption"] = "Yes 👍🏽";
  content["homeNoOption"] = "No 👎";
  content["noPanelDesc"] = "What was wrong with it? 🤔";
  content["noPanelOption"] =
      Array{optionRecord("🐛 Bugs on the leaves, not a disease", "Bugs"),
            optionRecord("👨‍👩‍👧 The whole family's plants look fine", "family"),
            optionRecord("🇯🇵 🇩🇪 The plant is not from this region", "region"),
            optionRecord("Something else ✨", "else")};
  content["submitText"] = "Send 🚀";
  content["endTitle"] = "Thank you! 🎉";
  content["endDesc"] = "Your answer helps us make the diagnosis better. 💚";
  return content;
}

namespace {

using Json = nlohmann::json;

// Whole numbers that fit are integers; larger ones become the nearest double.
Value valueFromUnsigned(std::uint64_t value) {
  // The bound is compared as unsigned, so no value wraps to a negative on the way.
  // 9223372036854775807 stays an integer, while 18446744073709551615 becomes the double
  // 18446744073709551616.
  if (value <= static_cast<std::uint64_t>(INT64_MAX)) return Value(static_cast<std::int64_t>(value));
  return Value(static_cast<double>(value));
}

// Arrays and objects fall into the default branch and would silently come out as null, so the
// caller has to sort them out with is_structured() first, as valueFromJson does.
Value scalarFromJson(const Json& json) {
  using Type = Json::value_t;
  switch (json.type()) {
    case Type::boolean:
      return Value(json.get<bool>());
    case Type::number_integer:
      return Value(json.get<std::int64_t>());
    case Type::number_unsigned:
      return valueFromUnsigned(json.get<std::uint64_t>());
    case Type::number_float:
      return Value(json.get<double>());
    case Type::string:
      return Value(json.get<std::string>());
    default:
      return Value();
  }
}

// An array or object being converted: its elements so far and the next one to take.
struct Open {
  // Not owned: the JSON tree has to stay alive and unchanged while the conversion runs, since
  // `next` is an iterator into it.
  const Json* json;
  Json::const_iterator next;
  Array array;
  Dictionary dictionary;

  // Only one of `array` and `dictionary` is ever filled, chosen by the kind of the source
  // container.
  explicit Open(const Json& container) : json(&container), next(container.cbegin()) {
    if (container.is_array()) array.reserve(container.size());
  }
  bool done() const { return next == json->cend(); }
  // Takes the element `next` points at, converted, and moves on.
  void add(Value element) {
    if (json->is_array()) {
      array.push_back(std::move(element));
    } else {
      // The key is read from `next`, so the iterator must still stand on the element being added.
      // That is why a nested container's parent does not advance until the nested one is finished.
      dictionary.emplace(next.key(), std::move(element));
    }
    ++next;
  }
  // Moves the elements out, so it is called once, when done() holds, and the entry is dropped
  // afterwards.
  Value finish() { return json->is_array() ? Value(std::move(array)) : Value(std::move(dictionary)); }
};

// The parser's message ("syntax error while parsing value - invalid literal; last read: 'tru'") said as
// the rest of the host's errors are. `token` is what the parser read of the token it stopped in, from
// the file: shown for a number or a text, where it starts at the token; for a word it may hold the
// spaces and lines before it.
std::string jsonErrorReason(std::string_view message, const std::string& token) {
  const auto has = [&](std::string_view part) { return message.find(part) != std::string_view::npos; };
  // Problems inside one number or text, most particular first.
  static const std::pair<std::string_view, std::string_view> kTokenProblems[] = {
      {"number overflow", "a number too large to hold"},
      {"ill-formed UTF-8", "a text with bytes that are not UTF-8"},
      {"missing closing quote", "a text without its closing quote"},
      {"must be followed by 4 hex digits", "a \\u escape without four hex digits"},
      {"surrogate", "a \\u escape that is half of a surrogate pair"},
      {"forbidden character after backslash", "an unknown escape after a backslash"},
      {"control character", "a control character inside a text (it must be written as an escape)"},
      {"invalid number", "a number without its digits"},
  };
  for (const auto& [part, said] : kTokenProblems) {
    if (has(part)) return std::string(said) + ": " + quoteText(token);
  }
  if (has("invalid literal")) return "a word that is not a text, number, true, false or null";
  if (has("invalid BOM")) return "a broken byte order mark";
  if (has("unexpected end of input")) return "the text ends before the JSON value does";
  // A token in the wrong place: what belonged there.
  static const std::pair<std::string_view, std::string_view> kExpected[] = {
      {"; expected string literal", "expected a key in double quotes"},
      {"; expected ':'", "expected ':' after a key"},
      {"; expected '}'", "expected ',' or '}'"},
      {"; expected ']'", "expected ',' or ']'"},
  };
  for (const auto& [part, said] : kExpected) {
    if (has(part)) return std::string(said);
  }
  return "expected a value";
}

// How much a content file may hold; past it the file is refused before it is parsed.
constexpr std::size_t kMaxContentBytes = std::size_t{64} << 20;
// Each level costs a few hundred bytes once parsed and converted; deeper files are refused while parsing,
// so 64 MiB of brackets cannot grow into gigabytes.
constexpr int kMaxContentDepth = 1'000'000;

// The whole file, or nothing when it cannot be read or holds more than kMaxContentBytes; reads in
// pieces, so an endless file (such as /dev/zero) stops at the bound.
std::optional<std::string> readBounded(const std::string& path, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file || std::filesystem::is_directory(path)) {
    error = "cannot read " + quoteName(path);
    return std::nullopt;
  }
  const auto tooLarge = [&] {
    error = quoteName(path) + " is larger than 64 MiB";
    return std::nullopt;
  };
  // A regular file says its size; devices and pipes are read up to the bound.
  std::error_code unknown;
  if (std::filesystem::is_regular_file(path, unknown)) {
    const auto size = std::filesystem::file_size(path, unknown);
    if (!unknown && size > kMaxContentBytes) return tooLarge();
  }
  std::string text;
  std::vector<char> piece(std::size_t{1} << 16);
  while (file) {
    file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    text.append(piece.data(), static_cast<std::size_t>(file.gcount()));
    if (text.size() > kMaxContentBytes) return tooLarge();
  }
  if (file.bad()) {
    error = "cannot read " + quoteName(path);
    return std::nullopt;
  }
  return text;
}

}  // namespace

// Converts an already parsed tree by the same number rules as ContentBuilder. A container is
// pushed when it is met and, once all its elements are taken, popped and added to the one below
// it. For [1,[2]] the outer array takes 1, the inner opens and takes 2, and is then added to the
// outer as its second element.
Value valueFromJson(const Json& root) {
  if (!root.is_structured()) return scalarFromJson(root);
  // Our own stack of open containers: content nested a million deep costs no recursion.
  std::vector<Open> open;
  open.emplace_back(root);
  for (;;) {
    Open& top = open.back();
    if (!top.done()) {
      if (top.next->is_structured()) {
        // This may move the stack's storage and leave `top` dangling, so the loop starts over and
        // fetches it again. The parent's `next` still points at the nested container, whose key is
        // needed later.
        open.emplace_back(*top.next);
      } else {
        top.add(scalarFromJson(*top.next));
      }
      continue;
    }
    Value finished = top.finish();
    // The finished value is moved out first, because popping destroys its entry; what is then at
    // the back is its parent, or nothing if this was the root.
    open.pop_back();
    if (open.empty()) return finished;
    open.back().add(std::move(finished));
  }
}

namespace {

// Builds the host value straight from the parser's events, with its own stack of open containers: no
// document tree in between, no recursion, and each byte looked at once.
class ContentBuilder : public nlohmann::json_sax<Json> {
 public:
  using Base = nlohmann::json_sax<Json>;

  // Each event handler returns whether parsing should go on. Scalars and closed containers all go
  // through add(), which decides whether a value is the root, an array element or the value of the
  // pending key.
  bool null() override { return add(Value()); }
  bool boolean(bool value) override { return add(Value(value)); }
  bool number_integer(Base::number_integer_t value) override { return add(Value(std::int64_t{value})); }
  bool number_unsigned(Base::number_unsigned_t value) override { return add(valueFromUnsigned(value)); }
  bool number_float(Base::number_float_t value, const Base::string_t&) override { return add(Value(value)); }
  bool string(Base::string_t& value) override { return add(Value(std::move(value))); }
  bool binary(Base::binary_t&) override { return false; }

  bool start_object(std::size_t) override { return open(true); }
  bool key(Base::string_t& key) override {
    // A key event comes only inside an open object, so the stack is not empty here. The key waits
    // in that object's entry until its value is complete, even if the value is itself a deep
    // container.
    open_.back().key = std::move(key);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t position, const std::string& lastToken,
                   const nlohmann::detail::exception& ex) override {
    errorPosition_ = position;
    reason_ = jsonErrorReason(ex.what(), lastToken);
    return false;
  }

  bool tooDeep() const { return tooDeep_; }
  // Whether the whole value was read: an error after it is text that follows the document.
  bool finished() const { return finished_; }
  // The parser's count of bytes read when it stopped; the byte at fault is the last of them.
  std::size_t errorPosition() const { return errorPosition_; }
  Value take() { return std::move(root_); }
  std::vector<std::string> takeDuplicates() { return std::move(duplicates_); }
  // What the parser found wrong, in our words.
  const std::string& reason() const { return reason_; }

 private:
  struct Container {
    bool object;
    Array array;
    Dictionary dictionary;
    std::string key;
  };

  bool open(bool object) {
    // The containers around the one that opens.
    if (open_.size() >= kMaxContentDepth) {
      // Stopping by returning false raises no parse_error event, so this flag is the only trace of
      // the reason. Exactly 1000000 containers may be open at once; the next one is refused.
      tooDeep_ = true;
      return false;
    }
    open_.push_back(Container{object, {}, {}, {}});
    return true;
  }

  bool close() {
    // The container leaves the stack before its value is added; otherwise add() would put it into
    // itself rather than into its parent, and the root would never be recorded.
    Container done = std::move(open_.back());
    open_.pop_back();
    return add(done.object ? Value(std::move(done.dictionary)) : Value(std::move(done.array)));
  }

  bool add(Value value) {
    // With no container open, the value is the whole document, whether a scalar or the outermost
    // container just closed.
    if (open_.empty()) {
      root_ = std::move(value);
      finished_ = true;
      return true;
    }
    Container& top = open_.back();
    if (!top.object) {
      top.array.push_back(std::move(value));
      return true;
    }
    // As JSON readers commonly do, the last of the same key counts; the host is told.
    const auto [entry, added] = top.dictionary.try_emplace(std::move(top.key), std::move(value));
    // Assigning afterwards depends on try_emplace leaving its arguments unmoved when the key is
    // already there, as the standard maps do. For {"a":1,"a":2} the entry made with 1 is
    // overwritten with 2 and one warning is noted.
    if (!added) {
      entry->second = std::move(value);
      noteDuplicate(entry->first);
    }
    return true;
  }

  void noteDuplicate(const std::string& key) {
    // The list grows to 21 entries at most: twenty named keys, then one closing line. That closing
    // line pushes the size past the limit, which silences all later repeats.
    if (duplicates_.size() > kMaxDuplicateWarnings) return;
    if (duplicates_.size() == kMaxDuplicateWarnings) {
      duplicates_.push_back("more keys are given more than once; only the first " +
                            std::to_string(kMaxDuplicateWarnings) + " are named");
      return;
    }
    // The object with the repeated key is still open, so a stack of one means it is the root. In
    // {"a":{"b":1,"b":2}} the stack holds two when b repeats, and the more general wording is
    // used.
    const bool content = open_.size() == 1;
    duplicates_.push_back((content ? "content key " : "key ") + quoteText(key, '"') +
                          (content ? " is given more than once; the survey reads the last one"
                                   : " is given more than once in one object; the last one counts"));
  }

  // So a file with a million repeated keys does not flood the terminal.
  static constexpr std::size_t kMaxDuplicateWarnings = 20;

  std::vector<Container> open_;
  Value root_;
  bool tooDeep_ = false;
  bool finished_ = false;
  std::size_t errorPosition_ = 0;
  std::string reason_;
  std::vector<std::string> duplicates_;
};

// "line L, column C" of the byte at `offset`, both counted from 1; columns count characters.
std::string lineAndColumn(std::string_view text, std::size_t offset) {
  // An error at the end of the input may point past the last byte, so the offset is cut back to
  // keep the loop inside the text.
  offset = std::min(offset, text.size());
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++line;
      column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

std::optional<Value> parseContentJson(std::string_view text, std::string& problem,
                                      std::vector<std::string>* warnings) {
  // The parser would take a NUL byte for the end of the input and never look past it.
  const std::size_t nul = text.find('\0');
  const std::string_view document = text.substr(0, nul);
  ContentBuilder builder;
  const bool parsed = Json::sax_parse(document, &builder, Json::input_format_t::json, /*strict=*/true);
  if (builder.tooDeep()) {
    problem = "nests deeper than 1000000 levels";
    return std::nullopt;
  }
  if (!parsed) {
    const std::size_t at = builder.errorPosition() == 0 ? 0 : builder.errorPosition() - 1;
    if (builder.finished()) {
      problem = "has more after the JSON value at " + lineAndColumn(document, at);
    } else {
      // The parser stopped at the NUL byte that ends what it was given.
      const bool atNul = nul != std::string_view::npos && at >= document.size();
      problem = "is not valid JSON at " + lineAndColumn(document, at) + ": " +
                (atNul ? std::string("a NUL byte") : builder.reason());
    }
    return std::nullopt;
  }
  if (nul != std::string_view::npos) {
    problem = "has a NUL byte after the JSON value at " + lineAndColumn(text, nul);
    return std::nullopt;
  }
  if (warnings) *warnings = builder.takeDuplicates();
  return builder.take();
}

Value readJsonFile(const std::string& path, std::string& error, std::vector<std::string>* warnings) {
  const auto text = readBounded(path, error);
  if (!text) return Value();
  std::string problem;
  auto value = parseContentJson(*text, problem, warnings);
  if (!value) {
    error = quoteName(path) + " " + problem;
    return Value();
  }
  return std::move(*value);
}

std::string callbackJsonLine(const std::optional<Dictionary>& argument) {
  std::string line = "{\"call\":\"host.callback\",\"argument\":";
  line += argument ? DIZivadoVevadiro::platform::toJson(Value(*argument)) : "null";
  line += '}';
  return line;
}

Value makeCallback(CallbackShape shape, std::ostream& out) {
  const auto write = [&out](const std::optional<Dictionary>& argument) {
    out << callbackJsonLine(argument) << '\n';
    out.flush();
  };
  switch (shape) {
    case CallbackShape::OneArgument:
      return Value(DIZivadoVevadiro::platform::HostCallback(write));
    case CallbackShape::NoArgument:
      // Another shape: no type check accepts it, so the component never calls it.
      return Value::object(std::make_shared<const std::function<void()>>([write] { write(std::nullopt); }));
    case CallbackShape::None:
      break;
  }
  return Value();
}

// What the options leave out is missing from the dictionary altogether rather than present as
// null, so the component meets a truly absent key.
Value parametersWithContent(const Options& options, Value content, std::ostream& out) {
  Dictionary parameters;
  if (!options.noContent) parameters.emplace("content", std::move(content));
  if (options.callback != CallbackShape::None)
    parameters.emplace("callback", makeCallback(options.callback, out));
  return Value(std::move(parameters));
}

namespace {

using DIZivadoVevadiro::ContentType;

// Asks only that every entry be a text: an empty record passes, and so does one with extra or
// missing keys. Keys that are not read are reported separately by recordWarnings.
bool textRecord(const Value& value) {
  const Dictionary* record = value.dictionary();
  if (!record) return false;
  for (const auto& entry : *record) {
    if (!entry.second.text()) return false;
  }
  return true;
}

// An empty list passes, and a single bad element fails the whole list.
bool listOf(const Value& value, bool (*element)(const Value&)) {
  const Array* array = value.array();
  if (!array) return false;
  for (const auto& item : *array) {
    if (!element(item)) return false;
  }
  return true;
}

// What the component takes for a key; a value of another type it treats as absent.
const char* expectedType(const Value& value, ContentType type) {
  // Null means that the value fits; otherwise the result is a phrase that contentWarnings puts
  // after "should be".
  switch (type) {
    case ContentType::Text:
      return value.text() ? nullptr : "a text";
    case ContentType::TextList:
      return listOf(value, [](const Value& item) { return item.text() != nullptr; }) ? nullptr
                                                                                     : "a list of texts";
    case ContentType::OptionList:
      return listOf(value, textRecord) ? nullptr : "a list of {\"value\": text, \"bold\": text} records";
    case ContentType::Number:
      return value.number() ? nullptr : "a number";
  }
  return nullptr;
}

bool recordKey(std::string_view key) {
  const auto& keys = DIZivadoVevadiro::kOptionRecordKeys;
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Where an option list that the survey leaves out goes wrong first: a record that is not one, or a value
// in it that is not a text.
std::string firstBadRecord(std::string_view list, const Array& records) {
  // Follows the same rule as listOf with textRecord and has to change with them, or a rejected
  // list would get no explanation. For [{"value":"A"},{"value":1}] it names record 2 and its key
  // "value". An empty result means that no record is at fault.
  const std::string name = "content key \"" + std::string(list) + "\": record ";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Dictionary* record = records[i].dictionary();
    if (!record) return name + std::to_string(i + 1) + " is not a {\"value\": text, \"bold\": text} record";
    for (const auto& [key, entry] : *record) {
      if (entry.text()) continue;
      return name + std::to_string(i + 1) + " has " + quoteText(key, '"') +
             (entry.isNull() ? " as null" : " as something other than a text");
    }
  }
  return {};
}

// Keys of an option list's records that the survey never reads: each name once, with the first record
// (counted from 1) that has it, so a long list with one misspelling gives one line.
void recordWarnings(std::string_view list, const Value& value, std::vector<std::string>& warnings) {
  const Array* records = value.array();
  if (!records) return;
  constexpr std::size_t kMaxNames = 20;
  // These views point into the keys of `value`, which stays unchanged throughout, so no names are
  // copied. With twenty at most, a linear search is enough.
  std::vector<std::string_view> named;
  for (std::size_t i = 0; i < records->size(); ++i) {
    const Dictionary* record = (*records)[i].dictionary();
    if (!record) continue;
    for (const auto& entry : *record) {
      if (recordKey(entry.first) || std::find(named.begin(), named.end(), entry.first) != named.end())
        continue;
      // Reached only by a name not seen before, so exactly twenty distinct names give no closing
      // line; the twenty-first adds it and ends the scan.
      if (named.size() == kMaxNames) {
        warnings.push_back("content key \"" + std::string(list) + "\": records have more keys the survey " +
                           "does not read; only the first " + std::to_string(kMaxNames) + " are named");
        return;
      }
      named.push_back(entry.first);
      warnings.push_back("content key \"" + std::string(list) + "\": record " + std::to_string(i + 1) +
                         " has the key " + quoteText(entry.first, '"') + ", which the survey does not read");
    }
  }
}

}  // namespace

std::vector<std::string> contentWarnings(const Value& content) {
  const Dictionary* dictionary = content.dictionary();
  // Nothing else can be checked without a dictionary, so this is then the only warning.
  if (!dictionary) return {"the content is not a JSON object, so the survey does not open"};
  std::vector<std::string> warnings;
  for (const auto& [key, value] : *dictionary) {
    const auto* known = DIZivadoVevadiro::findContentKey(key);
    if (!known) {
      warnings.push_back("content key " + quoteText(key, '"') + " is not one the survey reads");
      continue;
    }
    const std::string name = "content key \"" + std::string(known->name) + "\"";
    if (value.isNull()) {
      warnings.push_back(name + " is null; the survey leaves it out");
    } else if (const char* expected = expectedType(value, known->type)) {
      warnings.push_back(name + " should be " + expected + "; the survey leaves it out");
      // The general warning tells only which shape was expected; for a value that is at least an
      // array, a second line points to the record that spoiled it.
      if (known->type == ContentType::OptionList && value.array()) {
        if (auto where = firstBadRecord(known->name, *value.array()); !where.empty())
          warnings.push_back(std::move(where));
      }
    }
    // Runs whether or not the list was accepted, so a misspelled record key is reported alongside
    // a type mistake. A value that is not an array adds nothing.
    if (known->type == ContentType::OptionList) recordWarnings(known->name, value, warnings);
  }
  return warnings;
}

void reportWarnings(const std::vector<std::string>& warnings, std::ostream& err) {
  for (const auto& warning : warnings) err << "survey-host: warning: " << warning << '\n';
}

ParametersResult buildParameters(const Options& options, std::ostream& out) {
  ParametersResult result;
  Value content = exampleContent();
  if (options.contentFile) {
    // The file is read and checked before parametersWithContent looks at noContent, so a bad file
    // ends in an error even when the content would be left out.
    content = readJsonFile(*options.contentFile, result.error, &result.warnings);
    if (!result.ok()) {
      // The prefix names the option at fault. The early return leaves the parameters unset, so
      // check ok() before using them.
      result.error = "--content: " + result.error;
      return result;
    }
    // Appended after the read, because parsing assigns the list anew; repeated keys therefore come
    // first and the key and type checks follow. The built-in example skips these checks.
    for (auto& warning : contentWarnings(content)) result.warnings.push_back(std::move(warning));
  }
  result.parameters = parametersWithContent(options, std::move(content), out);
  return result;
}

}  // namespace host
