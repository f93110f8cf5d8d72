/*
 * Holds the fixed table of default player names and tells whether a given name is one of them. The
 * check reads only the table, so a name added there is recognised at once.
 */
#include "shell/nickname_list.h"

#include <algorithm>

namespace vantrel {

// The size is also written in the header and has to follow the list: an extra name does not
// compile, while a missing one leaves an empty entry at the end that would make an empty name
// count as a default.
const std::array<std::string_view, 103> NicknameList::Nicknames = {
    "Zebo",       "Champion",   "Prime",      "AngryBeard", "Half Till",  "Rubber Tea",
    "Props",      "Tidy",       "Good Ref",   "Red Ghost",  "Had It All", "Crumbs",
    "Yodel King", "Last Poler", "Tensioned",  "Anybody",    "Co-Pilot",   "MarriedMan",
    "PinkCactus", "Glyph",      "Goldfish",   "Stiletto",   "Half Past",  "4th Place",
    "Quick Stop", "Tape",       "Scooter",    "WickedLass", "Boogy",      "Cubic",
    "Juice",      "On The Job", "Zap",        "BitSweet",   "Anteater",   "Sprinkles",
    "Instantly",  "Lol Sent",   "I Bet",      "Cut Loose",  "DiamondFew", "Hotsauce",
    "Bleach",     "There Soon", "Simple Man", "Troubles",   "By The Way", "Sugar Coat",
    "Long Shift", "Poppy",      "Hair",       "Sky High",   "BurgerShot", "Shy Rebel",
    "The Lizard", "Plum",       "Doughnut",   "I'm First",  "This Way",   "Nifty",
    "Over Moon",  "Brightest",  "BigFortune", "Yet To See", "Staples",    "Good Night",
    "Pen Pal",    "Deal It",    "Burnt Pie",  "Pumpkin",    "Getty Up",   "Proud Tea",
    "Rascal",     "WithoutTea", "Sundown",    "Operator",   "3 Word",     "Infinity",
    "Heat Wave",  "BoatRocker", "Chestnut",   "Yuppie",     "Ripple",     "Thistle",
    "Baronessa",  "Sweet Heat", "Kooky",      "CheapTrick", "Whiplash",   "Tiger Cat",
    "MadDarling", "Mad Axe",    "Strokes",    "Apocalypse", "Hatter",     "Cobra",
    "Strike",     "Cereal",     "Soft Touch", "Expert",     "Bubblegum",  "Raw Duck",
    "Patient0"};

// Compares exactly, so "Cobra" matches but "cobra" does not. A player who typed a listed name
// counts as having a default one too.
bool NicknameList::IsDefaultName(std::string_view name) {
  return std::find(Nicknames.begin(), Nicknames.end(), name) != Nicknames.end();
}

}  // namespace vantrel
