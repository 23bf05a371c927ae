#include "diagnose/ProcessState.h"

#include "diagnose/SurveyDiagnoseData.h"
#include "diagnose/SurveyDiagnoseRecord.h"
#include "platform/foundation/Diagnostics.h"
#include "platform/ui/UIApplication.h"

namespace DIZivadoVevadiro {

void resetProcessState() {
  if (!platform::onMainThread("resetProcessState")) return;
  platform::resetProcessState();
  // A popup that outlives the reset keeps its own survey and cannot write into the fresh one.
  SurveyDiagnoseRecord::keepLatest();
  SurveyDiagnoseData::shared() = SurveyDiagnoseData();
}

}  // namespace DIZivadoVevadiro
