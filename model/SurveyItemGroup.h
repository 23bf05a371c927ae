#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/SurveyItem.h"

namespace DIZivadoVevadiro {

// One question with its answers. It owns three decisions: the random order of its answers (which also
// names them and clears their selection), single selection, and the event name of a path through it.
class SurveyItemGroup {
 public:
  using ItemList = std::vector<std::shared_ptr<SurveyItem>>;

  static std::shared_ptr<SurveyItemGroup> create() { return std::make_shared<SurveyItemGroup>(); }

  bool isHome() const { return isHome_; }
  void setIsHome(bool isHome) { isHome_ = isHome; }
  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
  // The answers in authoring order, which gives each its position.
  const std::shared_ptr<ItemList>& items() const { return items_; }
  void setItems(std::shared_ptr<ItemList> items) { items_ = std::move(items); }
  const std::optional<std::string>& submimtTitle() const { return submimtTitle_; }
  void setSubmimtTitle(std::optional<std::string> submimtTitle) { submimtTitle_ = std::move(submimtTitle); }
  int64_t closeEnable() const { return closeEnable_; }
  void setCloseEnable(int64_t closeEnable) { closeEnable_ = closeEnable; }
  const std::optional<std::string>& from() const { return from_; }
  void setFrom(std::optional<std::string> from) { from_ = std::move(from); }

  // Every answer once, in a freshly drawn uniform order; each ends unselected and named (see randomItemIn).
  ItemList randomItems();
  // One answer of `list` (a sub-list of items) picked with Random::next() modulo its size, or none when
  // empty. Off the home question, and on it for an answer without a name, the answer's event name becomes
  // its position in items.
  std::shared_ptr<SurveyItem> randomItemIn(const ItemList& list);
  // Makes `item` the only selected answer; none clears the selection. Selecting the selection keeps it.
  void selecteItem(const std::shared_ptr<SurveyItem>& item);
  // The first selected answer in authoring order.
  std::shared_ptr<SurveyItem> selectedItem() const;
  // from, then "_", then the answer's event name; either part alone when the other is absent or from is
  // empty.
  std::string eventNameWithItem(const std::shared_ptr<SurveyItem>& item) const;

 private:
  // Names an answer after its position in items, unless it is a named answer of the home question.
  void name(SurveyItem& item, std::size_t position) const;

  bool isHome_ = false;
  std::optional<std::string> title_;
  std::shared_ptr<ItemList> items_;
  std::optional<std::string> submimtTitle_;
  int64_t closeEnable_ = 1;
  std::optional<std::string> from_;
};

}  // namespace DIZivadoVevadiro
