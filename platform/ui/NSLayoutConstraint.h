#pragma once
/// @file
/// Constraints between view anchors, written the way layout tables read:
///
/// @code
///   activate({
///       label->top() == panel->top() + 32,
///       label->leading() == panel->leading() + margin,
///       button->width() == 164,
///       (row->height() == 24) | UILayoutPriorityDefaultHigh,
///   });
/// @endcode
///
/// A constraint is kept by its first view and takes part in layout while both of its views are in the
/// same window.

#include <DIZivadoVevadiro/Export.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace DIZivadoVevadiro::platform {

class UIView;

/// The edge, centre or extent of a view that an anchor names; leading and trailing follow the layout
/// direction.
enum class NSLayoutAttribute { Left, Right, Top, Bottom, Leading, Trailing, Width, Height, CenterX, CenterY };
/// How a constraint's two sides compare.
enum class NSLayoutRelation { LessThanOrEqual, Equal, GreaterThanOrEqual };

/// A constraint that must hold.
inline constexpr double UILayoutPriorityRequired = 1000;
/// The default priority of resisting compression.
inline constexpr double UILayoutPriorityDefaultHigh = 750;
/// The default priority of hugging the content.
inline constexpr double UILayoutPriorityDefaultLow = 250;

/// One attribute of a view, to write constraints with. It holds the view weakly.
struct DIZIVADOVEVADIRO_EXPORT NSLayoutAnchor {
  /// The view, held weakly.
  std::weak_ptr<UIView> view;
  /// Which of its attributes.
  NSLayoutAttribute attribute;
};

/// An anchor times a multiplier plus a constant: the right side of a constraint.
struct DIZIVADOVEVADIRO_EXPORT NSLayoutAnchorTerm {
  /// The anchor.
  NSLayoutAnchor anchor;
  /// What the anchor's value is multiplied by.
  double multiplier = 1;
  /// Points added.
  double constant = 0;
};

/// first relation second × multiplier + constant, at a priority. A value; it takes effect once its
/// first view keeps it (activate()).
struct DIZIVADOVEVADIRO_EXPORT NSLayoutConstraint {
  /// The constrained anchor; its view keeps the constraint.
  NSLayoutAnchor first;
  /// How the sides compare.
  NSLayoutRelation relation = NSLayoutRelation::Equal;
  std::optional<NSLayoutAnchor> second;  ///< absent: first relates to the constant alone
  /// What the second anchor's value is multiplied by.
  double multiplier = 1;
  /// Points added to the right side.
  double constant = 0;
  /// 1 to 1000; below UILayoutPriorityRequired the constraint may be broken to satisfy others.
  double priority = UILayoutPriorityRequired;
};

/// `a` plus `c` points.
inline NSLayoutAnchorTerm operator+(NSLayoutAnchor a, double c) {
  return {std::move(a), 1, c};
}
/// `a` minus `c` points.
inline NSLayoutAnchorTerm operator-(NSLayoutAnchor a, double c) {
  return {std::move(a), 1, -c};
}
/// `a` times `m`.
inline NSLayoutAnchorTerm operator*(NSLayoutAnchor a, double m) {
  return {std::move(a), m, 0};
}
/// `t` plus `c` points.
inline NSLayoutAnchorTerm operator+(NSLayoutAnchorTerm t, double c) {
  return {std::move(t.anchor), t.multiplier, t.constant + c};
}
/// `t` minus `c` points.
inline NSLayoutAnchorTerm operator-(NSLayoutAnchorTerm t, double c) {
  return {std::move(t.anchor), t.multiplier, t.constant - c};
}

/// `a` `r` `t`, required.
inline NSLayoutConstraint makeConstraint(NSLayoutAnchor a, NSLayoutRelation r, NSLayoutAnchorTerm t) {
  // The values follow the field order of NSLayoutConstraint. The last three are all doubles, so
  // swapping those fields would still compile and mix them up silently.
  return {std::move(a), r, std::move(t.anchor), t.multiplier, t.constant, UILayoutPriorityRequired};
}
/// `a` `r` the constant `c`, required.
inline NSLayoutConstraint makeConstraint(NSLayoutAnchor a, NSLayoutRelation r, double c) {
  return {std::move(a), r, std::nullopt, 1, c, UILayoutPriorityRequired};
}

/// `a` equal to `t`.
inline NSLayoutConstraint operator==(NSLayoutAnchor a, NSLayoutAnchorTerm t) {
  return makeConstraint(std::move(a), NSLayoutRelation::Equal, std::move(t));
}
/// `a` at most `t`.
inline NSLayoutConstraint operator<=(NSLayoutAnchor a, NSLayoutAnchorTerm t) {
  return makeConstraint(std::move(a), NSLayoutRelation::LessThanOrEqual, std::move(t));
}
/// `a` at least `t`.
inline NSLayoutConstraint operator>=(NSLayoutAnchor a, NSLayoutAnchorTerm t) {
  return makeConstraint(std::move(a), NSLayoutRelation::GreaterThanOrEqual, std::move(t));
}
/// `a` equal to `b`.
inline NSLayoutConstraint operator==(NSLayoutAnchor a, NSLayoutAnchor b) {
  // Wrapping the second anchor as a term with multiplier 1 and constant 0 picks the overload for
  // terms, so this does not call itself.
  return std::move(a) == NSLayoutAnchorTerm{std::move(b)};
}
/// `a` at most `b`.
inline NSLayoutConstraint operator<=(NSLayoutAnchor a, NSLayoutAnchor b) {
  return std::move(a) <= NSLayoutAnchorTerm{std::move(b)};
}
/// `a` at least `b`.
inline NSLayoutConstraint operator>=(NSLayoutAnchor a, NSLayoutAnchor b) {
  return std::move(a) >= NSLayoutAnchorTerm{std::move(b)};
}
/// `a` equal to `c` points.
inline NSLayoutConstraint operator==(NSLayoutAnchor a, double c) {
  return makeConstraint(std::move(a), NSLayoutRelation::Equal, c);
}
/// `a` at most `c` points.
inline NSLayoutConstraint operator<=(NSLayoutAnchor a, double c) {
  return makeConstraint(std::move(a), NSLayoutRelation::LessThanOrEqual, c);
}
/// `a` at least `c` points.
inline NSLayoutConstraint operator>=(NSLayoutAnchor a, double c) {
  return makeConstraint(std::move(a), NSLayoutRelation::GreaterThanOrEqual, c);
}

/// `c` at `priority`.
inline NSLayoutConstraint operator|(NSLayoutConstraint c, double priority) {
  c.priority = priority;
  return c;
}

/// Hands each constraint to its first view, which from then on is laid out by constraints.
DIZIVADOVEVADIRO_EXPORT void activate(std::initializer_list<NSLayoutConstraint> constraints);
/// As the list overload. Main thread only.
DIZIVADOVEVADIRO_EXPORT void activate(const std::vector<NSLayoutConstraint>& constraints);

}  // namespace DIZivadoVevadiro::platform
