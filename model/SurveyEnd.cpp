#include "model/SurveyEnd.h"
