/*
 * Checks that a new gradient button draws on a gradient layer that has no colours yet, and keeps
 * its frame and custom type.
 */
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "SurveyTestFixture.h"
#include "panels/SurveyGradientButton.h"

namespace DIZivadoVevadiro::test {
namespace {

TEST(GradientButton, IsBackedByAGradientLayerWithNoColours) {
  auto button = SurveyGradientButton::create(DIZivadoVevadiro::platform::CGRectMake(0, 0, 164, 38));
  EXPECT_EQ(SurveyGradientButton::layerClass(), typeid(DIZivadoVevadiro::platform::CAGradientLayer));
  // Seen through the base class, the layer is the same gradient layer.
  DIZivadoVevadiro::platform::UIView& asView = *button;
  // The cast goes through the base class to prove the layer's real type; comparing addresses then
  // rules out a second layer beside it.
  auto* gradient = dynamic_cast<DIZivadoVevadiro::platform::CAGradientLayer*>(&asView.layer());
  ASSERT_NE(gradient, nullptr);
  EXPECT_EQ(gradient, &button->layer());
  EXPECT_TRUE(button->layer().colors.empty());
  EXPECT_EQ(button->buttonType(), DIZivadoVevadiro::platform::UIButtonType::Custom);
  EXPECT_EQ(button->frame(), DIZivadoVevadiro::platform::CGRectMake(0, 0, 164, 38));
}

}  // namespace
}  // namespace DIZivadoVevadiro::test
