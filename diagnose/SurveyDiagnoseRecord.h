#pragma once

#include <memory>

#include "diagnose/SurveyDiagnoseData.h"

namespace DIZivadoVevadiro::platform {
class UIView;
}

namespace DIZivadoVevadiro {

// The survey data one popup reports from. While its popup is the latest opening it is the shared
// instance itself, so that the host, the builder, the panels and the popup see one record, exactly as
// with a single popup. Once a later opening begins it is a copy of the shared instance as it then
// stood, so popups that stack never report each other's identifiers or answers.
class SurveyDiagnoseRecord {
 public:
  // The record of a new opening; the latest one before it keeps a copy of its own from now on.
  static std::shared_ptr<SurveyDiagnoseRecord> open();
  // The shared instance is about to be filled anew (or emptied): the latest opening's record takes
  // its copy first, and no record follows the shared instance until the next open().
  static void keepLatest();
  // Where a view's answers go and its survey texts come from: the record of the popup the view is in,
  // or of the popup that is making it; the shared instance for any other view.
  static SurveyDiagnoseData& of(const platform::UIView* view);

  SurveyDiagnoseData& data() { return copy_ ? *copy_ : SurveyDiagnoseData::shared(); }
  // Whether the record keeps a copy of its own instead of following the shared instance.
  bool detached() const { return copy_ != nullptr; }

  // While one lives, views that are in no popup yet belong to the record's popup: a popup makes its
  // cards before it adds them. An absent record changes nothing.
  class Making {
   public:
    explicit Making(SurveyDiagnoseRecord* record);
    ~Making();
    Making(const Making&) = delete;
    Making& operator=(const Making&) = delete;

   private:
    SurveyDiagnoseRecord* previous_;
  };

 private:
  std::unique_ptr<SurveyDiagnoseData> copy_;
};

}  // namespace DIZivadoVevadiro
