#include "diagnose/SurveyDiagnoseData.h"

#include "platform/foundation/Json.h"
#include "platform/tracking/SurveyTracking.h"

namespace DIZivadoVevadiro {

namespace {

void appendJsonText(std::string& out, const std::optional<std::string>& text) {
  if (text) {
    platform::appendJsonString(out, *text);
  } else {
    out += "null";
  }
}

}  // namespace

SurveyDiagnoseData& SurveyDiagnoseData::shared() {
  // A magic static is initialised once even when threads race; leaked so it outlives every user.
  static SurveyDiagnoseData* const instance = new SurveyDiagnoseData();
  return *instance;
}

void SurveyDiagnoseData::clearTracking() {
  integer1_.reset();
  integer2_.reset();
  string1_.reset();
  string2_.reset();
}

bool SurveyDiagnoseData::isPassive() const {
  return passiveDiagnose_ && passiveDiagnose_->integerValue() == 1;
}

std::string SurveyDiagnoseData::surveyType() const {
  return isPassive() ? "PassiveDiagnose" : "Diagnose";
}

std::string SurveyDiagnoseData::contentText() const {
  // Escaped, so an identifier cannot forge a member; plain identifiers give the template's exact bytes.
  std::string content = "{\"diagnose_uid\":";
  appendJsonText(content, diseaseId_);
  if (isPassive()) {
    content += ",\"item_id\":";
    appendJsonText(content, itemIds_ && !itemIds_->empty() ? itemIds_->front() : std::nullopt);
  }
  content += '}';
  return content;
}

void SurveyDiagnoseData::trackingAction() const {
  if (!integer1_ || !string1_) return;
  const bool passive = isPassive();
  platform::SurveyTracking::result(surveyType(), {}, integer1_->intValue(), string1_,
                                   integer2_ ? integer2_->intValue() : -1, string2_, from_, {}, contentText(),
                                   {});
  if (passive) {
    addTagPassiveDiagnos();
  } else {
    addTags();
  }
}

template <typename Send>
void SurveyDiagnoseData::forEachTag(Send send) const {
  if (!itemIds_) return;
  for (const auto& itemId : *itemIds_) {
    if (!itemId || itemId->empty()) continue;
    // Read per item: the answer is the one in effect when the tag is sent.
    send(!integer1_ || integer1_->integerValue() == 0, *itemId);
  }
}

void SurveyDiagnoseData::addTags() const {
  forEachTag([](bool tag, const std::string& itemId) {
    platform::SurveyTracking::addTagByItemType("diagnosis", tag, itemId);
  });
}

void SurveyDiagnoseData::addTagPassiveDiagnos() const {
  forEachTag([](bool tag, const std::string& itemId) { platform::SurveyTracking::addWithTag(tag, itemId); });
}

}  // namespace DIZivadoVevadiro
