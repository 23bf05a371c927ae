/*
 * Plain storage for the closing panel: setters take their values by move, and the text getters
 * return references into the object, which must outlive them.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace DIZivadoVevadiro {

// The closing (thank-you) panel's data.
class SurveyEnd {
 public:
  static std::shared_ptr<SurveyEnd> create() { return std::make_shared<SurveyEnd>(); }

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
  const std::optional<std::string>& desc() const { return desc_; }
  void setDesc(std::optional<std::string> desc) { desc_ = std::move(desc); }
  bool closeEnable() const { return closeEnable_; }
  void setCloseEnable(bool closeEnable) { closeEnable_ = closeEnable; }

 private:
  std::optional<std::string> title_;
  std::optional<std::string> desc_;
  // Stays true unless a caller turns it off.
  bool closeEnable_ = true;
};

}  // namespace DIZivadoVevadiro
