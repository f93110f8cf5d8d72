// Scripted input files: what they hold on each step, and the files refused.
#include <gtest/gtest.h>

#include "race/input_script.h"

namespace vantrel {
namespace {

TEST(InputScript, HoldsEachLineForItsStepsThenNothing) {
  std::string error;
  // The comment and the blank line take no steps, and neither the trailing comment nor the
  // carriage return ends up in the keys. The counts add up to 30 + 1 + 60 + 2 = 93, so the lines
  // cover steps 0-29, 30, 31-90 and 91-92.
  auto script = InputScript::Parse(
      "# a comment line\n30 -\n1 X\n\n60 RU   # swing and pull\n2 LDX\r\n", "s.txt", &error);
  ASSERT_TRUE(script) << error;
  EXPECT_EQ(script->total_steps(), 93);
  EXPECT_EQ(InputScript::KeysText(script->KeysAt(0)), "-");
  EXPECT_EQ(InputScript::KeysText(script->KeysAt(29)), "-");
  EXPECT_EQ(InputScript::KeysText(script->KeysAt(30)), "X");
  EXPECT_EQ(InputScript::KeysText(script->KeysAt(31)), "RU");
  EXPECT_EQ(InputScript::KeysText(script->KeysAt(90)), "RU");
  EXPECT_EQ(InputScript::KeysText(script->KeysAt(91)), "LDX");
  // Steps count from 0, so 93 is the first one past the end; it and a negative step read as no
  // keys held.
  EXPECT_EQ(InputScript::KeysText(script->KeysAt(93)), "-") << "after the last line";
  EXPECT_EQ(InputScript::KeysText(script->KeysAt(-1)), "-");
  RaceKeys keys = script->KeysAt(91);
  EXPECT_TRUE(keys.left_arrow && keys.down_arrow && keys.space);
  EXPECT_FALSE(keys.right_arrow || keys.up_arrow);
}

TEST(InputScript, MalformedLinesAreRefusedWithTheirLineNumber) {
  struct Case {
    const char* text;
    const char* message;
  };
  for (Case c : {Case{"30", "s.txt:1: expected COUNT KEYS"},
                 Case{"10 -\n0 R", "s.txt:2: the step count \"0\" is not a positive number"},
                 Case{"-5 R", "is not a positive number"}, Case{"5x R", "is not a positive number"},
                 Case{"5 Q", "s.txt:1: unknown key 'Q'"}, Case{"5 r", "unknown key 'r'"},
                 Case{"5 R L", "the keys are one word"},
                 Case{"99999999999999999999 R", "is not a positive number"},
                 Case{"5000000 R\n5000000 R", "s.txt:2: the script is too long"}}) {
    std::string error;
    EXPECT_FALSE(InputScript::Parse(c.text, "s.txt", &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
  }
  std::string error;
  EXPECT_FALSE(InputScript::Load("/nonexistent/input.txt", &error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
  // A script with no input lines is valid and has zero steps.
  auto empty = InputScript::Parse("# nothing\n", "e.txt", &error);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->total_steps(), 0);
}

}  // namespace
}  // namespace vantrel
