/*
 * Assembles the tree of questions that a survey popup walks through, from the texts in the shared
 * SurveyDiagnoseData. data() joins the home question and the end panel under one root, and the no
 * answer brings its follow-up question with it, so the whole tree exists before anything is shown.
 * Follow-up questions are built by choiceGroup(), which turns option records into items position
 * by position. The shared data must therefore be filled before data() is called.
 */
#include "diagnose/SurveyDiagnoseManager.h"

#include <cstdint>
#include <typeinfo>

#include "diagnose/ContentKeys.h"
#include "diagnose/SurveyDiagnoseData.h"
#include "model/SurveyData.h"
#include "model/SurveyEnd.h"
#include "model/SurveyItemGroup.h"
#include "panels/SurveyScreen.h"
#include "panels/SurveyStyle.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"
#include "platform/utility/REDaruv.h"

namespace DIZivadoVevadiro {

namespace {

std::shared_ptr<platform::UIImage> image(std::string_view name) {
  return platform::UIImage::imageNamed(name, typeid(SurveyDiagnoseManager));
}

std::shared_ptr<SurveyItem> emojiItem(std::string_view imageName, const std::optional<std::string>& title,
                                      std::string eventName, std::uint32_t color) {
  auto item = SurveyItem::create();
  item->setImage(image(imageName));
  item->setTitle(title);
  item->setEventName(std::move(eventName));
  item->setTextColor(platform::kq_colorWithHexValue(color, 1.0f));
  return item;
}

// Declared ahead because optionStyle() uses it before its definition at the end of this namespace.
platform::TextAttributes optionAttributes(double weight);

// One style for all the options of a question: it is fixed when the question is built.
std::shared_ptr<const SurveyOptionTextStyle> optionStyle() {
  // Regular comes first and bold second: the values are matched by position, so swapping them
  // would swap the two looks.
  return std::make_shared<const SurveyOptionTextStyle>(SurveyOptionTextStyle{
      optionAttributes(platform::UIFontWeightRegular), optionAttributes(platform::UIFontWeightBold)});
}

std::shared_ptr<SurveyItem> optionItem(std::string title, std::optional<std::string> bold,
                                       std::shared_ptr<const SurveyOptionTextStyle> style) {
  auto item = SurveyItem::create();
  item->setDesc(std::move(title));
  // Comes after setDesc() because the call is handed only the style and the bold part, not the
  // text they apply to.
  item->setAttribtedStringFromDesc(std::move(style), std::move(bold));
  return item;
}

// Shared by both follow-up questions, which differ only in the title and the option list they pass
// in.
std::shared_ptr<SurveyItemGroup> choiceGroup(const std::optional<std::string>& title,
                                             const SurveyDiagnoseData::OptionList& options) {
  auto group = SurveyItemGroup::create();
  group->setIsHome(false);
  group->setTitle(title);
  group->setSubmimtTitle(SurveyDiagnoseData::shared().submitText());
  group->setCloseEnable(1);
  auto items = std::make_shared<SurveyItemGroup::ItemList>();
  // An absent list still gives a usable group: its item list is then empty, not null.
  if (options) {
    const auto style = optionStyle();
    // The options' texts are read where the records keep them, which the answers keep alive. A
    // record without "value" still gives an item, so that every item keeps its record's position.
    // One walk of each record's few keys finds both texts.
    std::vector<SurveyItem::KeptText> texts(options->size());
    for (std::size_t i = 0; i < options->size(); ++i) {
      // The binding must stay a reference: the addresses taken below have to point into the record
      // itself, and a copy would be gone after each turn of the loop.
      for (const auto& [key, text] : (*options)[i]) {
        if (key == kOptionValueKey)
          texts[i].desc = &text;
        else if (key == kOptionBoldKey)
          texts[i].bold = &text;
      }
    }
    *items = SurveyItem::createMany(texts, options, style);
  }
  group->setItems(std::move(items));
  return group;
}

// The two weights share one size and one colour, so the bold part of an option stands out by
// weight alone.
platform::TextAttributes optionAttributes(double weight) {
  return {.font = platform::UIFont::systemFontOfSize(surveyScaledSize(15), weight),
          .foregroundColor = style::optionText()};
}

}  // namespace

// The end panel hangs on the root, not on an answer, so it does not depend on which path through
// the questions was taken.
std::shared_ptr<SurveyData> SurveyDiagnoseManager::data() {
  const auto& context = SurveyDiagnoseData::shared();
  auto root = SurveyData::create();
  root->setGroup(homeData());
  auto end = SurveyEnd::create();
  end->setTitle(context.endTitle());
  end->setDesc(context.endDesc());
  end->setCloseEnable(true);
  root->setEnd(std::move(end));
  return root;
}

// Unlike choiceGroup(), this sets no submit title and turns closing off.
std::shared_ptr<SurveyItemGroup> SurveyDiagnoseManager::homeData() {
  auto group = SurveyItemGroup::create();
  group->setIsHome(true);
  group->setCloseEnable(0);
  group->setTitle(SurveyDiagnoseData::shared().homeTitle());
  group->setItems(
      std::make_shared<SurveyItemGroup::ItemList>(SurveyItemGroup::ItemList{yesItem(), noItem()}));
  return group;
}

std::shared_ptr<SurveyItem> SurveyDiagnoseManager::yesItem() {
  // No next group is set here, so this answer has no follow-up question, in contrast to noItem().
  return emojiItem("icon_emoji_yes_diagnose", SurveyDiagnoseData::shared().homeYesOption(), "1", 0x1BB38D);
}

std::shared_ptr<SurveyItem> SurveyDiagnoseManager::noItem() {
  auto item = emojiItem("icon_emoji_no_diagnose", SurveyDiagnoseData::shared().homeNoOption(), "0", 0xFF6666);
  // Attached without looking at the option list: when noPanelOption is absent, the no answer still
  // leads to a group, one without items.
  item->setNext(noChoiceGropData());
  return item;
}

std::shared_ptr<SurveyItemGroup> SurveyDiagnoseManager::noChoiceGropData() {
  const auto& context = SurveyDiagnoseData::shared();
  return choiceGroup(context.noPanelDesc(), context.noPanelOption());
}

std::shared_ptr<SurveyItemGroup> SurveyDiagnoseManager::notSureChoiceGroup() {
  const auto& context = SurveyDiagnoseData::shared();
  return choiceGroup(context.notsurePanelDesc(), context.notsurePanelOption());
}

// Makes a new style on each call, whereas choiceGroup() makes one and shares it among all its
// items.
std::shared_ptr<SurveyItem> SurveyDiagnoseManager::createOptioalItemWithTitleKey(
    const std::string& title, const std::optional<std::string>& bold) {
  return optionItem(title, bold, optionStyle());
}

}  // namespace DIZivadoVevadiro
