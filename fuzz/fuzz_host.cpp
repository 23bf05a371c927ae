// The host program's whole pipeline under hostile input: its option parser, JSON content reader,
// script parser and runner, tree and accessibility dumps, and snapshots through the renderer.
//
// An input is text in three parts:
//   the first line         options, as words of the command line (file and mode options are ignored)
//   lines up to "%%"       the content JSON (none: the built-in example), and generator lines:
//                            @text KEY N UNIT   KEY becomes UNIT repeated N times (at most 1 MB)
//                            @list KEY N        KEY becomes N option records (at most 100,000)
//                            @nest KEY N        KEY becomes N nested arrays, read as JSON text (at most
//                                               a million levels and one, to reach the depth limit)
//   the rest               the script, one command a line; snapshots go to /dev/null
// Every line the host writes must be one JSON value; a crash, a sanitizer report or a line that is not
// JSON stops the run, and libFuzzer keeps the input.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/Options.h"
#include "host/Parameters.h"
#include "host/Script.h"
#include "host/Session.h"

namespace {

using DIZivadoVevadiro::platform::Array;
using DIZivadoVevadiro::platform::Dictionary;
using DIZivadoVevadiro::platform::Value;

constexpr std::size_t kMaxText = 1 << 20;
constexpr std::size_t kMaxList = 100'000;
constexpr std::size_t kMaxNesting = 1'000'001;
constexpr std::size_t kMaxScriptLines = 200;
constexpr int kMaxSnapshots = 2;
// A snapshot at 4096 × 4096 points and 3x is 600 MB of pixels; larger ones would only slow the search.
constexpr double kMaxSnapshotPixels = 16e6;

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const auto end = text.find('\n');
    out.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

std::vector<std::string> words(std::string_view line, std::size_t most = 64) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (out.size() < most) {
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string_view::npos) break;
    const auto end = std::min(line.find_first_of(" \t\r", at), line.size());
    out.emplace_back(line.substr(at, end - at));
    at = end;
  }
  return out;
}

std::size_t count(const std::string& word, std::size_t most) {
  std::size_t value = 0;
  std::from_chars(word.data(), word.data() + word.size(), value);
  return std::min(value, most);
}

// One generator line; answers the new value of its key, or null when the line means nothing.
Value generate(const std::vector<std::string>& args) {
  if (args.size() < 3) return Value();
  const auto& kind = args[0];
  if (kind == "@text") {
    const std::string unit = args.size() > 3 ? args[3] : "x";
    std::string text;
    const std::size_t n = count(args[2], kMaxText / std::max<std::size_t>(unit.size(), 1));
    text.reserve(n * unit.size());
    for (std::size_t i = 0; i < n; ++i) text += unit;
    return Value(std::move(text));
  }
  if (kind == "@list") {
    Array records;
    const std::size_t n = count(args[2], kMaxList);
    records.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
      records.push_back(Dictionary{{"value", "Option " + std::to_string(i)}, {"bold", "Option"}});
    return Value(std::move(records));
  }
  if (kind == "@nest") {
    const std::size_t n = count(args[2], kMaxNesting);
    std::string json(n, '[');
    json += "\"deep\"";
    json.append(n, ']');
    std::string problem;
    return host::parseContentJson(json, problem).value_or(Value(problem));
  }
  return Value();
}

// The content part: JSON text and generator lines. False when the host would refuse the content.
bool readContent(const std::vector<std::string_view>& part, Value& content) {
  std::string json;
  std::vector<std::vector<std::string>> generators;
  for (const auto line : part) {
    if (line.starts_with('@')) {
      generators.push_back(words(line, 4));
    } else {
      json.append(line);
      json += '\n';
    }
  }
  if (json.find_first_not_of(" \t\r\n") == std::string::npos) {
    content = host::exampleContent();
  } else {
    std::string problem;
    auto parsed = host::parseContentJson(json, problem);
    if (!parsed) return false;
    content = std::move(*parsed);
  }
  if (generators.empty() || !content.dictionary()) return true;
  Dictionary changed = *content.dictionary();
  for (const auto& args : generators)
    if (args.size() >= 3) changed[args[1]] = generate(args);
  content = Value(std::move(changed));
  return true;
}

// The script part, with snapshots sent to /dev/null and bounded in number and size.
std::string script(const std::vector<std::string_view>& part, const host::Options& options) {
  const double pixels = options.width * options.height * options.scale * options.scale;
  int snapshots = 0;
  std::string out;
  for (std::size_t i = 0; i < part.size() && i < kMaxScriptLines; ++i) {
    const auto first = words(part[i], 1);
    if (!first.empty() && first[0] == "snapshot") {
      if (snapshots++ < kMaxSnapshots && pixels <= kMaxSnapshotPixels) out += "snapshot /dev/null\n";
      continue;
    }
    out.append(part[i]);
    out += '\n';
  }
  return out;
}

void expectJsonLines(const std::string& out) {
  for (const auto line : lines(out)) {
    if (nlohmann::json::accept(line)) continue;
    std::fprintf(stderr, "not a JSON line: %.300s\n", std::string(line).c_str());
    std::abort();
  }
}

void run(std::string_view input) {
  const auto all = lines(input);
  if (all.empty()) return;
  auto arguments = words(all[0]);
  arguments.insert(arguments.begin(), "survey-host");
  std::vector<const char*> argv;
  for (const auto& argument : arguments) argv.push_back(argument.c_str());
  auto parsed = host::parseOptions(static_cast<int>(argv.size()), argv.data());
  if (!parsed.ok()) return;
  auto& options = parsed.options;
  options.contentFile.reset();  // the content comes from the input itself

  const auto split = std::find(all.begin() + 1, all.end(), std::string_view("%%"));
  Value content;
  if (!readContent({all.begin() + 1, split}, content)) return;
  const std::string commands = split == all.end() ? std::string() : script({split + 1, all.end()}, options);

  std::ostringstream out, err;
  {
    host::Session session(options, host::parametersWithContent(options, std::move(content), out), out,
                          host::Session::Clock::Manual, /*resultScreen=*/true);
    std::istringstream in(commands);
    const int status = host::runScript(session, in, err);
    if (status != 0 && status != 2) std::abort();
  }
  expectJsonLines(out.str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
