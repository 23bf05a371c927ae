#include "model/SurveyData.h"
