#include "host/Parameters.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "host/Parse.h"
#include "platform/foundation/Json.h"

namespace host {

using platform::Array;
using platform::Dictionary;
using platform::Value;

Value optionRecord(const char* value, const char* bold) {
  return Dictionary{{"value", value}, {"bold", bold}};
}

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

Value manyOptionsContent() {
  static const char* const kParts[] = {"leaves", "stems", "roots", "flowers", "fruit"};
  static const char* const kSigns[] = {
      "turned yellow at the edges and then brown", "grew pale spots that spread within a few days",
      "wilted in the afternoon although the soil was wet", "showed a fine white coating like flour"};
  Array options;
  for (int i = 0; i < 20; ++i) {
    const std::string value = std::to_string(i + 1) + ". The " + kParts[i % 5] + " " + kSigns[i % 4] +
                              (i % 3 == 0 ? ", starting with the oldest ones near the soil" : "");
    options.push_back(Dictionary{{"value", value}, {"bold", kParts[i % 5]}});
  }
  Dictionary content = *exampleContent().dictionary();
  content["noPanelDesc"] = "Which of these did you see on the plant?";
  content["noPanelOption"] = std::move(options);
  content["endDesc"] =
      "Every answer is read by the people who build the diagnosis. Answers like yours are the main way we "
      "find out where it goes wrong, which signs it confuses, and how to make it better for everyone who "
      "uses it. Thank you for taking the time to go through the whole list.";
  return content;
}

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

Value scalarFromJson(const Json& json) {
  using Type = Json::value_t;
  switch (json.type()) {
    case Type::boolean:
      return Value(json.get<bool>());
    case Type::number_integer:
      return Value(json.get<std::int64_t>());
    case Type::number_unsigned: {
      const auto value = json.get<std::uint64_t>();
      if (value <= static_cast<std::uint64_t>(INT64_MAX)) return Value(static_cast<std::int64_t>(value));
      return Value(static_cast<double>(value));
    }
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
  const Json* json;
  Json::const_iterator next;
  Array array;
  Dictionary dictionary;

  explicit Open(const Json& container) : json(&container), next(container.cbegin()) {
    if (container.is_array()) array.reserve(container.size());
  }
  bool done() const { return next == json->cend(); }
  // Takes the element `next` points at, converted, and moves on.
  void add(Value element) {
    if (json->is_array()) {
      array.push_back(std::move(element));
    } else {
      dictionary.emplace(next.key(), std::move(element));
    }
    ++next;
  }
  Value finish() { return json->is_array() ? Value(std::move(array)) : Value(std::move(dictionary)); }
};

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
    error = "cannot read " + quoteText(path);
    return std::nullopt;
  }
  const auto tooLarge = [&] {
    error = quoteText(path) + " is larger than 64 MiB";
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
    error = "cannot read " + quoteText(path);
    return std::nullopt;
  }
  return text;
}

}  // namespace

Value valueFromJson(const Json& root) {
  if (!root.is_structured()) return scalarFromJson(root);
  // Our own stack of open containers: content nested a million deep costs no recursion.
  std::vector<Open> open;
  open.emplace_back(root);
  for (;;) {
    Open& top = open.back();
    if (!top.done()) {
      if (top.next->is_structured()) {
        open.emplace_back(*top.next);
      } else {
        top.add(scalarFromJson(*top.next));
      }
      continue;
    }
    Value finished = top.finish();
    open.pop_back();
    if (open.empty()) return finished;
    open.back().add(std::move(finished));
  }
}

// nlohmann's parser and its destructor keep their own stacks too, so no step here recurses on depth.
std::optional<Value> parseContentJson(std::string_view text, std::string& problem) {
  bool tooDeep = false;
  const auto limitDepth = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
    const bool opens =
        event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    // `depth` counts the containers around the one that opens.
    if (opens && depth >= kMaxContentDepth) tooDeep = true;
    return !tooDeep;
  };
  const auto json = Json::parse(text, limitDepth, /*allow_exceptions=*/false);
  if (tooDeep) {
    problem = "nests deeper than 1000000 levels";
    return std::nullopt;
  }
  if (json.is_discarded()) {
    problem = "is not valid JSON";
    return std::nullopt;
  }
  return valueFromJson(json);
}

Value readJsonFile(const std::string& path, std::string& error) {
  const auto text = readBounded(path, error);
  if (!text) return Value();
  std::string problem;
  auto value = parseContentJson(*text, problem);
  if (!value) {
    error = quoteText(path) + " " + problem;
    return Value();
  }
  return std::move(*value);
}

std::string callbackJsonLine(const std::optional<Dictionary>& argument) {
  std::string line = "{\"call\":\"host.callback\",\"argument\":";
  line += argument ? platform::toJson(Value(*argument)) : "null";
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
      return Value(platform::HostCallback(write));
    case CallbackShape::NoArgument:
      // Another shape: no type check accepts it, so the component never calls it.
      return Value::object(std::make_shared<const std::function<void()>>([write] { write(std::nullopt); }));
    case CallbackShape::None:
      break;
  }
  return Value();
}

Value parametersWithContent(const Options& options, Value content, std::ostream& out) {
  Dictionary parameters;
  if (!options.noContent) parameters.emplace("content", std::move(content));
  if (options.callback != CallbackShape::None)
    parameters.emplace("callback", makeCallback(options.callback, out));
  return Value(std::move(parameters));
}

namespace {

enum class ContentType { Text, TextList, OptionList, Number };

struct ContentKey {
  std::string_view name;
  ContentType type;
};

constexpr ContentKey kContentKeys[] = {
    {"diseaseId", ContentType::Text},
    {"itemIds", ContentType::TextList},
    {"from", ContentType::Text},
    {"submitText", ContentType::Text},
    {"endTitle", ContentType::Text},
    {"endDesc", ContentType::Text},
    {"homeTitle", ContentType::Text},
    {"homeYesOption", ContentType::Text},
    {"homeNoOption", ContentType::Text},
    {"homeNotsureOption", ContentType::Text},
    {"noPanelDesc", ContentType::Text},
    {"noPanelOption", ContentType::OptionList},
    {"notsurePanelDesc", ContentType::Text},
    {"notsurePanelOption", ContentType::OptionList},
    {"passiveDiagnose", ContentType::Number},
};

bool textRecord(const Value& value) {
  const Dictionary* record = value.dictionary();
  if (!record) return false;
  for (const auto& entry : *record) {
    if (!entry.second.text()) return false;
  }
  return true;
}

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

}  // namespace

std::vector<std::string> contentWarnings(const Value& content) {
  const Dictionary* dictionary = content.dictionary();
  if (!dictionary) return {"the content is not a JSON object, so the survey does not open"};
  std::vector<std::string> warnings;
  for (const auto& [key, value] : *dictionary) {
    const auto known = std::find_if(std::begin(kContentKeys), std::end(kContentKeys),
                                    [&key = key](const ContentKey& k) { return k.name == key; });
    if (known == std::end(kContentKeys)) {
      warnings.push_back("content key \"" + key + "\" is not one the survey reads");
    } else if (const char* expected = value.isNull() ? nullptr : expectedType(value, known->type)) {
      warnings.push_back("content key \"" + key + "\" should be " + expected + "; the survey leaves it out");
    }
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
    content = readJsonFile(*options.contentFile, result.error);
    if (!result.ok()) {
      result.error = "--content: " + result.error;
      return result;
    }
    result.warnings = contentWarnings(content);
  }
  result.parameters = parametersWithContent(options, std::move(content), out);
  return result;
}

}  // namespace host
