/*
 * Resolves which survey data a view works with: its popup's own copy or the shared instance.
 * open() takes the copy and marks it as latest through a weak pointer, which keepLatest() clears.
 * of() and shareAnswers() both look the record up with recordOf(), and answers are copied back
 * only while that record is still the latest.
 */
#include "diagnose/SurveyDiagnoseRecord.h"

#include "popup/VIRodideView.h"

namespace DIZivadoVevadiro {

namespace {
// Main thread only, like the shared instance.
std::weak_ptr<SurveyDiagnoseRecord>& latest() {
  static std::weak_ptr<SurveyDiagnoseRecord>* const record = new std::weak_ptr<SurveyDiagnoseRecord>();
  return *record;
}
SurveyDiagnoseRecord* making = nullptr;
}  // namespace

std::shared_ptr<SurveyDiagnoseRecord> SurveyDiagnoseRecord::open() {
  auto record = std::make_shared<SurveyDiagnoseRecord>(SurveyDiagnoseData::shared());
  latest() = record;
  return record;
}

void SurveyDiagnoseRecord::keepLatest() {
  latest().reset();
}

// After keepLatest(), lock() gives null, so every record counts as detached.
bool SurveyDiagnoseRecord::detached() const {
  return latest().lock().get() != this;
}

SurveyDiagnoseRecord* SurveyDiagnoseRecord::recordOf(const platform::UIView* view) {
  if (auto* popup = dynamic_cast<const VIRodideView*>(view); popup && popup->record())
    return popup->record().get();
  // Walks outwards, so the nearest enclosing popup with a record wins; making is used only when
  // none is found.
  for (auto at = view ? view->superview() : nullptr; at; at = at->superview())
    if (auto* popup = dynamic_cast<const VIRodideView*>(at.get()); popup && popup->record())
      return popup->record().get();
  return making;
}

SurveyDiagnoseData& SurveyDiagnoseRecord::of(const platform::UIView* view) {
  auto* record = recordOf(view);
  return record ? record->data() : SurveyDiagnoseData::shared();
}

void SurveyDiagnoseRecord::shareAnswers(const platform::UIView* view) {
  auto* record = recordOf(view);
  if (!record || record->detached()) return;
  auto& shared = SurveyDiagnoseData::shared();
  shared.setInteger1(record->data_.integer1());
  shared.setString1(record->data_.string1());
  shared.setInteger2(record->data_.integer2());
  shared.setString2(record->data_.string2());
}

SurveyDiagnoseRecord::Making::Making(SurveyDiagnoseRecord* record) : previous_(making) {
  if (record) making = record;
}

// Puts back what the constructor found, so nested scopes must end in reverse order of creation.
SurveyDiagnoseRecord::Making::~Making() {
  making = previous_;
}

}  // namespace DIZivadoVevadiro
