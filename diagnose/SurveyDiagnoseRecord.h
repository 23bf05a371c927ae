#pragma once

#include <memory>

#include "diagnose/SurveyDiagnoseData.h"

namespace DIZivadoVevadiro::platform {
class UIView;
}

namespace DIZivadoVevadiro {

// The survey data one popup reports from: a copy of the shared instance taken when the popup is shown,
// however it is shown, so that popups that stack never report each other's identifiers or answers, and
// a host filling the shared instance for its next survey changes nothing of one already shown. The
// answers of the latest opening also go to the shared instance, which so holds the latest survey.
class SurveyDiagnoseRecord {
 public:
  // The record of a new opening, taken from the shared instance as it stands; the latest from now on.
  static std::shared_ptr<SurveyDiagnoseRecord> open();
  // The shared instance is about to be filled anew (or emptied): the latest opening's answers no longer
  // go to it, until the next open().
  static void keepLatest();
  // Where a view's answers go and its survey texts come from: the record of the popup the view is in,
  // or of the popup that is making it; the shared instance for any other view.
  static SurveyDiagnoseData& of(const platform::UIView* view);
  // After answers were written to of(view): the latest opening's go to the shared instance as well.
  static void shareAnswers(const platform::UIView* view);

  explicit SurveyDiagnoseRecord(const SurveyDiagnoseData& data) : data_(data) {}
  SurveyDiagnoseData& data() { return data_; }
  // Whether a later opening (or a new fill of the shared instance) took the shared instance over.
  bool detached() const;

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
  static SurveyDiagnoseRecord* recordOf(const platform::UIView* view);

  SurveyDiagnoseData data_;
};

}  // namespace DIZivadoVevadiro
