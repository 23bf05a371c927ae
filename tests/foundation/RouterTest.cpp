/*
 * Exercises the process-wide router with a target that records what it receives. Registrations
 * outlive the test that made them, so each test uses its own names under "RouterTest.". Results
 * are read from a log shared with the targets, since the router creates those itself and never
 * hands them back.
 */
#include <gtest/gtest.h>

#include "platform/router/Router.h"

using DIZivadoVevadiro::platform::Router;
using DIZivadoVevadiro::platform::RouterTarget;
using DIZivadoVevadiro::platform::Value;

namespace {

// Held by shared_ptr from the test, the factory and each target, so counts survive the short-lived
// targets.
struct Log {
  int created = 0;
  std::vector<Value> shown;
};

class EchoTarget : public RouterTarget {
 public:
  // Counting in the constructor tells a target that was made but refused its action from one that
  // was never made.
  explicit EchoTarget(std::shared_ptr<Log> log) : log_(std::move(log)) { ++log_->created; }
  bool perform(std::string_view action, const Value& parameters) override {
    // This false is what the caller of Router::perform gets for an action the target does not
    // know.
    if (action != "Action_Show:") return false;
    log_->shown.push_back(parameters);
    return true;
  }

 private:
  std::shared_ptr<Log> log_;
};

}  // namespace

TEST(Router, MakesAFreshTargetPerCallAndPassesTheParameters) {
  auto log = std::make_shared<Log>();
  // The factory captures the log by value, because it stays registered after this test's locals
  // are gone.
  Router::shared().registerTarget("RouterTest.Echo", [log] { return std::make_shared<EchoTarget>(log); });
  EXPECT_TRUE(Router::shared().hasTarget("RouterTest.Echo"));
  EXPECT_TRUE(Router::shared().perform(
      "RouterTest.Echo", "Action_Show:", Value(DIZivadoVevadiro::platform::Dictionary{{"a", 1}})));
  EXPECT_TRUE(Router::shared().perform("RouterTest.Echo", "Action_Show:", Value(2)));
  EXPECT_EQ(log->created, 2);
  ASSERT_EQ(log->shown.size(), 2u);
  EXPECT_EQ(log->shown[0], Value(DIZivadoVevadiro::platform::Dictionary{{"a", 1}}));
  EXPECT_EQ(log->shown[1], Value(2));
}

TEST(Router, UnknownTargetOrActionDoesNothing) {
  auto log = std::make_shared<Log>();
  Router::shared().registerTarget("RouterTest.Quiet", [log] { return std::make_shared<EchoTarget>(log); });
  EXPECT_FALSE(Router::shared().perform("RouterTest.Missing", "Action_Show:", Value()));
  EXPECT_FALSE(Router::shared().perform("routertest.quiet", "Action_Show:", Value()));  // exact names
  // Neither the missing name nor the one differing in case reached the factory.
  EXPECT_EQ(log->created, 0);
  // Here the target exists and refuses the action, so false comes from the target itself.
  EXPECT_FALSE(Router::shared().perform("RouterTest.Quiet", "Action_Hide:", Value()));
  EXPECT_TRUE(log->shown.empty());
}

TEST(Router, ReRegisteringReplacesAndAnEmptyFactoryRemoves) {
  auto first = std::make_shared<Log>(), second = std::make_shared<Log>();
  auto& router = Router::shared();
  router.registerTarget("RouterTest.Swap", [first] { return std::make_shared<EchoTarget>(first); });
  router.registerTarget("RouterTest.Swap", [second] { return std::make_shared<EchoTarget>(second); });
  EXPECT_TRUE(router.perform("RouterTest.Swap", "Action_Show:", Value()));
  // The replaced factory is never run, not even once before the new one.
  EXPECT_EQ(first->created, 0);
  EXPECT_EQ(second->created, 1);

  router.registerTarget("RouterTest.Swap", nullptr);
  EXPECT_FALSE(router.hasTarget("RouterTest.Swap"));
  EXPECT_FALSE(router.perform("RouterTest.Swap", "Action_Show:", Value()));

  // A registered factory may still return null; perform then reports false, just as for an unknown
  // name.
  router.registerTarget("RouterTest.Null", [] { return std::shared_ptr<RouterTarget>(); });
  EXPECT_FALSE(router.perform("RouterTest.Null", "Action_Show:", Value()));
}
