/*
 * Converts a host's loosely typed parameters into the shared survey context and opens the survey
 * from it. perform() passes the one action it knows to Action_Show(), which checks the content and
 * the callback before it touches the context, so a rejected call leaves the earlier data as it
 * was. The converters turn a missing or wrongly typed value into an absent field. Showing comes
 * last, because the survey tree is built from the context.
 */
#include "diagnose/Target_Survey.h"

#include <optional>
#include <string>

#include "diagnose/ContentKeys.h"
#include "diagnose/SurveyDiagnoseData.h"
#include "diagnose/SurveyDiagnoseManager.h"
#include "diagnose/SurveyDiagnoseRecord.h"
#include "platform/foundation/Diagnostics.h"
#include "platform/foundation/Text.h"
#include "popup/VIRodideView.h"

namespace DIZivadoVevadiro {

using namespace DIZivadoVevadiro::platform;

namespace {

// The result points into the dictionary, so it must not be used after the dictionary changes or
// goes away.
const Value* find(const Dictionary& dictionary, std::string_view key) {
  auto found = dictionary.find(key);
  return found == dictionary.end() ? nullptr : &found->second;
}

// A host dictionary whose keys are all text.
const Dictionary* textKeyedDictionary(const Value* value) {
  const Dictionary* dictionary = value ? value->dictionary() : nullptr;
  if (!dictionary) return nullptr;
  // One key that is not valid UTF-8 rejects the whole dictionary: as content it stops the survey,
  // as an option record it makes the list absent.
  for (const auto& entry : *dictionary)
    if (!isValidUtf8(entry.first)) return nullptr;
  return dictionary;
}

// An empty text stays present; only a missing value or one of another type becomes absent.
std::optional<std::string> textOf(const Value* value) {
  const std::string* text = value ? value->text() : nullptr;
  return text ? std::optional(*text) : std::nullopt;
}

// Every element must be text, or the whole list is absent.
SurveyDiagnoseData::ItemIds textListOf(const Value* value) {
  const Array* array = value ? value->array() : nullptr;
  if (!array) return std::nullopt;
  std::vector<std::optional<std::string>> texts;
  texts.reserve(array->size());
  for (const auto& element : *array) {
    const std::string* text = element.text();
    // For example, ["a", 5] gives an absent list, not ["a"], while [] gives a present, empty one.
    if (!text) return std::nullopt;
    texts.emplace_back(*text);
  }
  return texts;
}

// Every record must map text to text, or the whole list is absent.
SurveyDiagnoseData::OptionList optionListOf(const Value* value) {
  const Array* array = value ? value->array() : nullptr;
  if (!array) return nullptr;
  auto records = std::make_shared<std::vector<SurveyDiagnoseData::OptionRecord>>();
  records->reserve(array->size());
  for (const auto& element : *array) {
    const Dictionary* dictionary = textKeyedDictionary(&element);
    if (!dictionary) return nullptr;
    SurveyDiagnoseData::OptionRecord record;
    for (const auto& [key, entry] : *dictionary) {
      const std::string* text = entry.text();
      if (!text) return nullptr;
      record.emplace(key, *text);
    }
    records->push_back(std::move(record));
  }
  // An empty array ends here as a list without records, distinct from the null returned for a
  // missing or malformed one.
  return records;
}

SurveyDiagnoseData::NumberField numberOf(const Value* value) {
  const Number* number = value ? value->number() : nullptr;
  return number ? std::optional(*number) : std::nullopt;
}

}  // namespace

void Target_Survey::Action_Show(const Value& params) {
  if (!onMainThread("Target_Survey::Action_Show")) return;
  const Dictionary* parameters = params.dictionary();
  if (!parameters) return;
  const Dictionary* content = textKeyedDictionary(find(*parameters, "content"));
  if (!content) return;
  const Value* callbackValue = find(*parameters, "callback");
  const HostCallback* callback = callbackValue ? callbackValue->callback() : nullptr;
  if (!callback || !*callback) return;
  // The popup can close long after this call returns, so the dismiss handler needs its own copy
  // rather than a pointer into params.
  HostCallback hostCallback = *callback;

  // A popup still open from an earlier call goes on reporting its own survey.
  SurveyDiagnoseRecord::keepLatest();
  auto& context = SurveyDiagnoseData::shared();
  // The content has no keys for the answer slots, so the setters below would leave the previous
  // survey's answers in place.
  context.clearTracking();
  // A key the host left out gives null, which the converters make absent, so each setter also
  // erases the previous survey's value.
  const auto field = [content](ContentKey key) { return find(*content, contentKeyName(key)); };
  context.setDiseaseId(textOf(field(ContentKey::DiseaseId)));
  context.setItemIds(textListOf(field(ContentKey::ItemIds)));
  context.setFrom(textOf(field(ContentKey::From)));
  context.setSubmitText(textOf(field(ContentKey::SubmitText)));
  context.setEndTitle(textOf(field(ContentKey::EndTitle)));
  context.setEndDesc(textOf(field(ContentKey::EndDesc)));
  context.setHomeTitle(textOf(field(ContentKey::HomeTitle)));
  context.setHomeYesOption(textOf(field(ContentKey::HomeYesOption)));
  context.setHomeNoOption(textOf(field(ContentKey::HomeNoOption)));
  context.setHomeNotsureOption(textOf(field(ContentKey::HomeNotsureOption)));
  context.setNoPanelDesc(textOf(field(ContentKey::NoPanelDesc)));
  context.setNoPanelOption(optionListOf(field(ContentKey::NoPanelOption)));
  context.setNotsurePanelDesc(textOf(field(ContentKey::NotsurePanelDesc)));
  context.setNotsurePanelOption(optionListOf(field(ContentKey::NotsurePanelOption)));
  context.setPassiveDiagnose(numberOf(field(ContentKey::PassiveDiagnose)));

  SurveyDiagnoseManager::showWithCallback(
      [hostCallback = std::move(hostCallback)] { hostCallback(std::nullopt); });
}

// True means that the action is known, not that a survey was shown: Action_Show() may still turn
// the parameters down.
bool Target_Survey::perform(std::string_view action, const Value& parameters) {
  if (!onMainThread("Target_Survey::perform")) return false;
  if (action != kShowAction) return false;
  Action_Show(parameters);
  return true;
}

bool Target_Survey::isShownIn(const UIView& container) {
  if (!onMainThread("Target_Survey::isShownIn")) return false;
  // Looks at direct subviews only; a popup nested deeper is not found.
  for (const auto& view : container.subviews())
    if (std::dynamic_pointer_cast<VIRodideView>(view)) return true;
  return false;
}

}  // namespace DIZivadoVevadiro
