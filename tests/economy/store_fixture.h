#pragma once

#include <gtest/gtest.h>

#include "platform/preference_store.h"
#include "support/temp_dir.h"

namespace vantrel::testing {

// A real preference store in a fresh folder, as a fresh install has it.
class StoreTest : public ::testing::Test {
 protected:
  TempDir _dir;
  PreferenceStore prefs{_dir.path()};
};

}  // namespace vantrel::testing
