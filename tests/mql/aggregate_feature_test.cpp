// The refusals of the aggregate function constructors: arguments that the
// grammar never gives, but that a caller could. Each refusal frees what it
// was handed (the sanitizer build checks that).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "mql_aggregate_feature.h"
#include "mql_feature_comparison.h"
#include "mql_value.h"
#include "text_thrown_by.h"

namespace {

// Pairs constructor calls with the exact text each must throw. Every call sits in a closure, so
// the constructor runs only when the loop at the end hands it to textThrownBy, which turns the
// exception into text to compare. The expected texts contain the numeric enumerator values, so
// renumbering eAggregateFunction breaks them.
FeatureComparison* comparison() {
  return new FeatureComparison(new std::string("f"), nullptr, kEqual, new Value(3));
}

// The closure copies the raw pointer, not the string, so it is good for one run: a second would
// pass on a string that the first refusal has already freed.
std::function<void()> make(eAggregateFunction func, std::string* pName) {
  return [=] { std::unique_ptr<AggregateFeature> made(new AggregateFeature(func, pName)); };
}

TEST(AggregateFeatureTest, ConstructorsRefuseArgumentsThatDoNotFit) {
  struct Case {
    std::function<void()> construct;
    std::string text;
  };
  const Case cases[] = {
      {make(kAggrMin, nullptr),
       "AggregateFeature(eAggregateFunction, std::string *) called with illegal std::string * "
       "== 0"},
      {make(kAggrCountAll, new std::string("f")),
       "AggregateFeature(eAggregateFunction, std::string *) called with illegal func = 3"},
      {[] { AggregateFeature made(kAggrSum); },
       "AggregateFeature(eAggregateFunction) called with illegal func = 2"},
      {[] { AggregateFeature made(kAggrMax, comparison()); },
       "AggregateFeature(eAggregateFunction, FeatureComparison *) called with illegal func = 1"},
      {[] {
         // The cast picks the overload: a bare nullptr would fit both the std::string * and the
         // FeatureComparison * constructor and not compile.
         AggregateFeature made(kAggrCountFeatureComparison,
                               static_cast<FeatureComparison*>(nullptr));
       },
       "AggregateFeature(eAggregateFunction, FeatureComparison *) called with illegal "
       "FeatureComparison * == 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(textThrownBy(c.construct), c.text);
}

}  // namespace
