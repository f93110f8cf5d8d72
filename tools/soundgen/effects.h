#pragma once

#include "synth.h"

namespace vantrel::soundgen {

// The game's sound effects; each returns a finished, normalised sound.
Buffer Swish(bool rising);  // the rope thrown (rising) and let go (falling)
Buffer StickyHit();         // the rope's tip sticks into a wall
Buffer BodyHit();           // the character crashes into a wall
Buffer RopeTwang();         // a swing bangs the rope against a wall
Buffer Coin();              // a coin picked up
Buffer Countdown();         // three, two, one, go
Buffer Pop();               // a popup opens
Buffer Error();             // an action refused
Buffer Purchase();          // something bought
Buffer LevelUp();           // league up, upgrade
Buffer Thud();              // a chest or card lands
Buffer CrowdCheer();        // the crowd at a podium finish
Buffer CrowdAww();          // the crowd at a finish off the podium

}  // namespace vantrel::soundgen
