#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace DIZivadoVevadiro {

class SurveyData;
class SurveyItem;
class SurveyItemGroup;

// Turns the shared diagnosis context into a survey tree. No instances and no state: every call reads
// the context anew and builds new objects.
class SurveyDiagnoseManager {
 public:
  SurveyDiagnoseManager() = delete;

  // Builds the tree with data() and shows it in the key window; `dismiss` runs each time it closes.
  static void showWithCallback(std::function<void()> dismiss);

  // Root: the home group first, then the end panel.
  static std::shared_ptr<SurveyData> data();
  // The home question: [yes item, no item], no close button.
  static std::shared_ptr<SurveyItemGroup> homeData();
  static std::shared_ptr<SurveyItem> yesItem();
  // Leads to noChoiceGropData().
  static std::shared_ptr<SurveyItem> noItem();
  // The follow-up of the no answer: one option item per record of noPanelOption, in list order.
  static std::shared_ptr<SurveyItemGroup> noChoiceGropData();
  // Built like noChoiceGropData() from the not-sure fields; no node of data() links to it.
  static std::shared_ptr<SurveyItemGroup> notSureChoiceGroup();
  // An option: `title` regular over its whole length, the first occurrence of `bold` in bold, and
  // `title` as desc.
  static std::shared_ptr<SurveyItem> createOptioalItemWithTitleKey(const std::string& title,
                                                                   const std::optional<std::string>& bold);
};

}  // namespace DIZivadoVevadiro
