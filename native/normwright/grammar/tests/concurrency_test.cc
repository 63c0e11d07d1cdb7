#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "normwright/grammar/core/builder.h"
#include "normwright/grammar/driver.h"
#include "normwright/grammar/testing/tiny_grammars.h"

namespace normwright::grammar::driver {
namespace {
namespace concurrency_test {

using namespace builder;

TEST(DriverConcurrency, EightThreadsShareOneGrammarPair) {
  const Rule letters = plus(byteRange('a', 'z'));
  const Rule digit = stringMap({{"1", "one"}, {"2", "two"}, {"3", "three"}});
  const Rule token = insert("tokens { ") +
                     ((insert("name: \"") + letters + insert("\"")) |
                      weighted(insert("cardinal { integer: \"") + digit + insert("\" }"), -1)) +
                     insert(" }");
  const Transducer classifier = finish(optimize(token + star(erase(" ") + token)));
  const Transducer verbalizer = testing::tinyVerbalizer(byteRange('a', 'z'));

  const std::vector<std::string> inputs = {"a 1 bc 2 d", "3 3 zz", "x", "1 2 3 4", "q 2 q"};
  std::vector<std::string> expected;
  for (const auto& in : inputs) expected.push_back(normalize(classifier, verbalizer, nullptr, in, " "));
  EXPECT_EQ(expected[0], "a one bc two d");
  EXPECT_EQ(expected[3], "1 2 3 4");  // "4" has no reading: the whole text stays as it is

  std::vector<std::thread> threads;
  std::vector<int> mismatches(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        for (size_t i = 0; i < inputs.size(); ++i) {
          if (normalize(classifier, verbalizer, nullptr, inputs[i], " ") != expected[i]) ++mismatches[t];
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace concurrency_test
}  // namespace
}  // namespace normwright::grammar::driver
