#pragma once

namespace vantrel {

class GameObject;

// The endless run's part of the race interface, "InfinityRun" (hidden in other modes): the
// room's time bar ("BarMask2", with the seconds left in "TimeLabel"), the score ("Score" with
// "ScoreNumber") and the retry board ("RetryBoard": "ScoreInput", "BestInput", "NewRecord",
// "RopeContainer/RopeDisplay", the retry and exit buttons).
void BuildEndlessRun(GameObject& canvas);

}  // namespace vantrel
