#pragma once

#include <memory>

namespace DIZivadoVevadiro {

class SurveyItemGroup;
class SurveyEnd;

// The root of a survey tree: the first question and the closing panel.
class SurveyData {
 public:
  static std::shared_ptr<SurveyData> create() { return std::make_shared<SurveyData>(); }

  const std::shared_ptr<SurveyItemGroup>& group() const { return group_; }
  void setGroup(std::shared_ptr<SurveyItemGroup> group) { group_ = std::move(group); }
  const std::shared_ptr<SurveyEnd>& end() const { return end_; }
  void setEnd(std::shared_ptr<SurveyEnd> end) { end_ = std::move(end); }

 private:
  std::shared_ptr<SurveyItemGroup> group_;
  std::shared_ptr<SurveyEnd> end_;
};

}  // namespace DIZivadoVevadiro
