#pragma once
// Constraints between view anchors, written the way layout tables read:
//
//   activate({
//       label->top() == panel->top() + 32,
//       label->leading() == panel->leading() + margin,
//       button->width() == 164,
//       (row->height() == 24) | UILayoutPriorityDefaultHigh,
//   });
//
// A constraint is kept by its first view and takes part in layout while both of its views are in the
// same window.

#include <DIZivadoVevadiro/Export.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace DIZivadoVevadiro::platform {

class UIView;

enum class NSLayoutAttribute { Left, Right, Top, Bottom, Leading, Trailing, Width, Height, CenterX, CenterY };
enum class NSLayoutRelation { LessThanOrEqual, Equal, GreaterThanOrEqual };

inline constexpr double UILayoutPriorityRequired = 1000;
inline constexpr double UILayoutPriorityDefaultHigh = 750;
inline constexpr double UILayoutPriorityDefaultLow = 250;

struct DIZIVADOVEVADIRO_EXPORT NSLayoutAnchor {
  std::weak_ptr<UIView> view;
  NSLayoutAttribute attribute;
};

struct DIZIVADOVEVADIRO_EXPORT NSLayoutAnchorTerm {
  NSLayoutAnchor anchor;
  double multiplier = 1;
  double constant = 0;
};

struct DIZIVADOVEVADIRO_EXPORT NSLayoutConstraint {
  NSLayoutAnchor first;
  NSLayoutRelation relation = NSLayoutRelation::Equal;
  std::optional<NSLayoutAnchor> second;  // absent: first relates to the constant alone
  double multiplier = 1;
  double constant = 0;
  double priority = UILayoutPriorityRequired;
};

inline NSLayoutAnchorTerm operator+(NSLayoutAnchor a, double c) {
  return {std::move(a), 1, c};
}
inline NSLayoutAnchorTerm operator-(NSLayoutAnchor a, double c) {
  return {std::move(a), 1, -c};
}
inline NSLayoutAnchorTerm operator*(NSLayoutAnchor a, double m) {
  return {std::move(a), m, 0};
}
inline NSLayoutAnchorTerm operator+(NSLayoutAnchorTerm t, double c) {
  return {std::move(t.anchor), t.multiplier, t.constant + c};
}
inline NSLayoutAnchorTerm operator-(NSLayoutAnchorTerm t, double c) {
  return {std::move(t.anchor), t.multiplier, t.constant - c};
}

inline NSLayoutConstraint makeConstraint(NSLayoutAnchor a, NSLayoutRelation r, NSLayoutAnchorTerm t) {
  return {std::move(a), r, std::move(t.anchor), t.multiplier, t.constant, UILayoutPriorityRequired};
}
inline NSLayoutConstraint makeConstraint(NSLayoutAnchor a, NSLayoutRelation r, double c) {
  return {std::move(a), r, std::nullopt, 1, c, UILayoutPriorityRequired};
}

inline NSLayoutConstraint operator==(NSLayoutAnchor a, NSLayoutAnchorTerm t) {
  return makeConstraint(std::move(a), NSLayoutRelation::Equal, std::move(t));
}
inline NSLayoutConstraint operator<=(NSLayoutAnchor a, NSLayoutAnchorTerm t) {
  return makeConstraint(std::move(a), NSLayoutRelation::LessThanOrEqual, std::move(t));
}
inline NSLayoutConstraint operator>=(NSLayoutAnchor a, NSLayoutAnchorTerm t) {
  return makeConstraint(std::move(a), NSLayoutRelation::GreaterThanOrEqual, std::move(t));
}
inline NSLayoutConstraint operator==(NSLayoutAnchor a, NSLayoutAnchor b) {
  return std::move(a) == NSLayoutAnchorTerm{std::move(b)};
}
inline NSLayoutConstraint operator<=(NSLayoutAnchor a, NSLayoutAnchor b) {
  return std::move(a) <= NSLayoutAnchorTerm{std::move(b)};
}
inline NSLayoutConstraint operator>=(NSLayoutAnchor a, NSLayoutAnchor b) {
  return std::move(a) >= NSLayoutAnchorTerm{std::move(b)};
}
inline NSLayoutConstraint operator==(NSLayoutAnchor a, double c) {
  return makeConstraint(std::move(a), NSLayoutRelation::Equal, c);
}
inline NSLayoutConstraint operator<=(NSLayoutAnchor a, double c) {
  return makeConstraint(std::move(a), NSLayoutRelation::LessThanOrEqual, c);
}
inline NSLayoutConstraint operator>=(NSLayoutAnchor a, double c) {
  return makeConstraint(std::move(a), NSLayoutRelation::GreaterThanOrEqual, c);
}

inline NSLayoutConstraint operator|(NSLayoutConstraint c, double priority) {
  c.priority = priority;
  return c;
}

// Hands each constraint to its first view, which from then on is laid out by constraints.
DIZIVADOVEVADIRO_EXPORT void activate(std::initializer_list<NSLayoutConstraint> constraints);
DIZIVADOVEVADIRO_EXPORT void activate(const std::vector<NSLayoutConstraint>& constraints);

}  // namespace DIZivadoVevadiro::platform
