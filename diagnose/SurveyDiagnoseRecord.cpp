/*
 * Settles which survey data a view works with when several popups are open. The last opening is
 * remembered weakly and reads the shared instance until keepLatest() hands it a copy, so
 * keepLatest() has to run before the shared instance is changed.
 */
#include "diagnose/SurveyDiagnoseRecord.h"

#include "popup/VIRodideView.h"

namespace DIZivadoVevadiro {

namespace {
// Main thread only, like the shared instance.
std::weak_ptr<SurveyDiagnoseRecord>& latest() {
  // Never freed, so it stays usable while other static objects are destroyed at exit.
  static std::weak_ptr<SurveyDiagnoseRecord>* const record = new std::weak_ptr<SurveyDiagnoseRecord>();
  return *record;
}
// A plain pointer: the record must outlive the Making that set it.
SurveyDiagnoseRecord* making = nullptr;
}  // namespace

std::shared_ptr<SurveyDiagnoseRecord> SurveyDiagnoseRecord::open() {
  keepLatest();
  auto record = std::make_shared<SurveyDiagnoseRecord>();
  latest() = record;
  return record;
}

void SurveyDiagnoseRecord::keepLatest() {
  if (auto record = latest().lock(); record && !record->copy_)
    record->copy_ = std::make_unique<SurveyDiagnoseData>(SurveyDiagnoseData::shared());
  // Forgetting the record makes a second call in a row harmless: it finds nothing left to copy.
  latest().reset();
}

SurveyDiagnoseData& SurveyDiagnoseRecord::of(const platform::UIView* view) {
  if (auto* popup = dynamic_cast<const VIRodideView*>(view); popup && popup->record())
    return popup->record()->data();
  // Starts at the parent, since the view itself was tested above; the nearest enclosing popup with
  // a record wins.
  for (auto at = view ? view->superview() : nullptr; at; at = at->superview())
    if (auto* popup = dynamic_cast<const VIRodideView*>(at.get()); popup && popup->record())
      return popup->record()->data();
  if (making) return making->data();
  return SurveyDiagnoseData::shared();
}

// The old value is saved before the body replaces it, so nested scopes unwind in order.
SurveyDiagnoseRecord::Making::Making(SurveyDiagnoseRecord* record) : previous_(making) {
  if (record) making = record;
}

SurveyDiagnoseRecord::Making::~Making() {
  making = previous_;
}

}  // namespace DIZivadoVevadiro
