#include <gtest/gtest.h>

#include <spdlog/sinks/sink.h>

#include "platform/log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Every line reaches the captures; only warnings and errors reach the console.
  vantrel::Log::ForceOn();
  for (auto& sink : vantrel::Log::Logger().sinks())
    sink->set_level(spdlog::level::warn);
  return RUN_ALL_TESTS();
}
