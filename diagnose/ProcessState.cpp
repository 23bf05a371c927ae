#include "diagnose/ProcessState.h"

#include "diagnose/SurveyDiagnoseData.h"
#include "platform/ui/UIApplication.h"

namespace DIZivadoVevadiro {

void resetProcessState() {
  platform::resetProcessState();
  SurveyDiagnoseData::shared() = SurveyDiagnoseData();
}

}  // namespace DIZivadoVevadiro
