#pragma once
// What the game adds to the runner for race scenes:
//
//   autopilot   (offroad --autopilot) from the release on, the player's car drives under its own
//               computer driver, the hand-over the finish does, so a whole race runs without a
//               player. The start itself still needs the start key or button.
//   the report  in a scene with a Race_Manager, each reported car ("Player" and "Racer" objects)
//               with a Car_Position gains
//                 "rank"        0 = first (null when its name is not in the ranking)
//                 "lap", "checkpoint"
//                 "progress"    the value the ranking holds for it (0 until its first report)
//               and the report gains
//                 "race": {"started": released, "finished": the player finished,
//                          "place": 0 to 3 once finished (else null),
//                          "time": game seconds since the release (0 before), "totalLaps": n}

namespace game {

// Process-wide, like the runner's own flags; off unless the runner sets it.
void set_autopilot(bool on);
bool autopilot();

// Registers the race report contributor (under the name "race"). Safe to call more than once.
void install_game_report();

}  // namespace game
