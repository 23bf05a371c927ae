#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace DIZivadoVevadiro {

// The shared diagnosis context: the host's texts, options and identifiers for the survey being shown, the
// user's answers, and the reporting of those answers to the tracking service. Main thread only, apart from
// the once-only creation of the shared instance.
class SurveyDiagnoseData {
 public:
  using Text = std::optional<std::string>;
  using OptionRecord = std::map<std::string, std::string>;  // "value": full text, "bold": its bold part
  // Not changed once given: the answers made from a list read its texts where it keeps them.
  using OptionList = std::shared_ptr<const std::vector<OptionRecord>>;
  using ItemIds = std::optional<std::vector<std::optional<std::string>>>;
  using NumberField = std::optional<platform::Number>;

  // Created on the first call, thread-safely, with every field absent; never destroyed.
  static SurveyDiagnoseData& shared();

  // Shown texts.
  const Text& submitText() const { return submitText_; }
  void setSubmitText(Text value) { submitText_ = std::move(value); }
  const Text& endTitle() const { return endTitle_; }
  void setEndTitle(Text value) { endTitle_ = std::move(value); }
  const Text& endDesc() const { return endDesc_; }
  void setEndDesc(Text value) { endDesc_ = std::move(value); }
  const Text& homeTitle() const { return homeTitle_; }
  void setHomeTitle(Text value) { homeTitle_ = std::move(value); }
  const Text& homeYesOption() const { return homeYesOption_; }
  void setHomeYesOption(Text value) { homeYesOption_ = std::move(value); }
  const Text& homeNoOption() const { return homeNoOption_; }
  void setHomeNoOption(Text value) { homeNoOption_ = std::move(value); }
  const Text& homeNotsureOption() const { return homeNotsureOption_; }
  void setHomeNotsureOption(Text value) { homeNotsureOption_ = std::move(value); }
  const Text& noPanelDesc() const { return noPanelDesc_; }
  void setNoPanelDesc(Text value) { noPanelDesc_ = std::move(value); }
  const OptionList& noPanelOption() const { return noPanelOption_; }
  void setNoPanelOption(OptionList value) { noPanelOption_ = std::move(value); }
  const Text& notsurePanelDesc() const { return notsurePanelDesc_; }
  void setNotsurePanelDesc(Text value) { notsurePanelDesc_ = std::move(value); }
  const OptionList& notsurePanelOption() const { return notsurePanelOption_; }
  void setNotsurePanelOption(OptionList value) { notsurePanelOption_ = std::move(value); }

  // Identifiers for reporting.
  const Text& diseaseId() const { return diseaseId_; }
  void setDiseaseId(Text value) { diseaseId_ = std::move(value); }
  const ItemIds& itemIds() const { return itemIds_; }
  void setItemIds(ItemIds value) { itemIds_ = std::move(value); }
  const Text& from() const { return from_; }
  void setFrom(Text value) { from_ = std::move(value); }
  const NumberField& passiveDiagnose() const { return passiveDiagnose_; }
  void setPassiveDiagnose(NumberField value) { passiveDiagnose_ = value; }

  // Answer slots: home answer (integer1, string1) and follow-up answer (integer2, string2).
  const NumberField& integer1() const { return integer1_; }
  void setInteger1(NumberField value) { integer1_ = value; }
  const Text& string1() const { return string1_; }
  void setString1(Text value) { string1_ = std::move(value); }
  const NumberField& integer2() const { return integer2_; }
  void setInteger2(NumberField value) { integer2_ = value; }
  const Text& string2() const { return string2_; }
  void setString2(Text value) { string2_ = std::move(value); }

  // Makes the four answer slots absent and nothing else.
  void clearTracking();

  // Passive exactly when passiveDiagnose is present with integer value 1.
  bool isPassive() const;
  // "PassiveDiagnose" or "Diagnose", the first argument of the open and result events.
  std::string surveyType() const;
  // {"diagnose_uid":…} or, passive, {"diagnose_uid":…,"item_id":…}: identifiers as JSON strings, absent
  // ones as null.
  std::string contentText() const;

  // The result event and then the tags, when both integer1 and string1 are set; otherwise nothing.
  void trackingAction() const;
  // One tag per present, non-empty item id: addTagByItemType:tag:itemId: in normal mode,
  // addWithTag:id: in passive mode. The tag is true for the no answer (integer1 0 or absent).
  void addTags() const;
  void addTagPassiveDiagnos() const;

  // Field by field; option lists compare by identity, as they are shared.
  bool operator==(const SurveyDiagnoseData&) const = default;

 private:
  template <typename Send>
  void forEachTag(Send send) const;

  Text submitText_;
  Text endTitle_;
  Text endDesc_;
  Text homeTitle_;
  Text homeYesOption_;
  Text homeNoOption_;
  Text homeNotsureOption_;
  Text noPanelDesc_;
  OptionList noPanelOption_;
  Text notsurePanelDesc_;
  OptionList notsurePanelOption_;
  Text diseaseId_;
  ItemIds itemIds_;
  Text from_;
  NumberField passiveDiagnose_;
  NumberField integer1_;
  Text string1_;
  NumberField integer2_;
  Text string2_;
};

}  // namespace DIZivadoVevadiro
