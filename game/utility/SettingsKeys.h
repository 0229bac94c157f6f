#pragma once
// Every key the game keeps in the persistent settings store, with its value type, and the values a
// first run seeds. This header is the one place where key texts are spelt; components name keys
// through these constants and builders, never through string literals of their own.
//
// Contents
//   Typed keys      Key<V>, IntKey, FloatKey, read, write, add_clamped
//   Fixed keys      money and progress, settings, bookkeeping
//   Composite keys  car_owned, level_owned, award_level, car_color, car_neon, car_ring, ...
//   Encodings       kOwned, kToggleOn/Off, kSeeded, award places
//   First run       FirstRunSource, FirstRunValue, kFirstRunValues
//
// Store semantics the game relies on: every key holds a 32-bit signed integer or a 32-bit float;
// reads use no default of their own, so a key never written reads 0 or 0.0 (several keys are not
// seeded and rely on that); a key holding the other type also reads 0. Key texts are exact,
// including case and spaces ("Wheel Smoke" has one space, "accelSensibility" begins in lower
// case). Composite keys are plain concatenations with no separator: a prefix, the decimal text of
// an index, and for some keys a suffix ("Car" + 1 + "Neon" is "Car1Neon").

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace Quenlar::settings {

// ---- typed keys ---------------------------------------------------------------------------------

// A key of the store with the type its value is written and read as (std::int32_t or float).
// Holds its own text, so a composite key built on the fly stays valid for as long as it is used.
template <class V>
struct Key {
  static_assert(std::is_same_v<V, std::int32_t> || std::is_same_v<V, float>);
  std::string text;
};
using IntKey = Key<std::int32_t>;
using FloatKey = Key<float>;

// The value under `key` in the current store; 0 / 0.0 when it was never written or holds the
// other type.
std::int32_t read(const IntKey& key);
float read(const FloatKey& key);

// Writes `value` under `key` in the current store at once.
void write(const IntKey& key, std::int32_t value);
void write(const FloatKey& key, float value);

// Adds `delta` to an integer key, computed in 64 bits and clamped to the 32-bit range before it is
// stored, so money and counters saturate instead of overflowing. Returns the stored value.
std::int32_t add_clamped(const IntKey& key, std::int64_t delta);

// ---- fixed keys ---------------------------------------------------------------------------------
// Functions rather than global strings: each call builds its key, so no static initialisation
// order can ever hand out an empty text.

// Money and progress.
inline IntKey TotalScores() { return {"TotalScores"}; }  // the player's money
inline IntKey CarID() { return {"CarID"}; }              // chosen car, index into the car lists
inline IntKey LevelID() { return {"LevelID"}; }          // chosen level, index into the race scene names
inline IntKey Coins() { return {"Coins"}; }              // developer counter; nothing reads it

// Settings.
inline IntKey QualityLevel() { return {"QualityLevel"}; }          // 0..5, the quality dropdown's index
inline IntKey ControlType() { return {"ControlType"}; }            // 0 arrow buttons, 1 joystick, 2 tilt
inline FloatKey AccelSensibility() { return {"accelSensibility"}; }  // tilt steering gain
inline FloatKey SteeringWheelSens() { return {"SteeringWheelSens"}; }  // touch wheel's largest angle, degrees
inline IntKey WheelSmoke() { return {"Wheel Smoke"}; }             // 0/1 switch
inline IntKey DynamicCamera() { return {"Dynamic Camera"}; }       // 0/1 switch
inline IntKey DisplayFPS() { return {"Display FPS"}; }             // 0/1 switch
inline IntKey ShowPositionUI() { return {"ShowPositionUI"}; }      // 3/0 toggle
inline IntKey ShowLocalPosition() { return {"ShowLocalPosition"}; }  // 3/0 toggle
inline IntKey DOF() { return {"DOF"}; }                            // 0/1 switch
inline IntKey MotionBlur() { return {"MotionBlur"}; }              // 0/1 switch
inline IntKey Balloons() { return {"Balloons"}; }                  // 0/1 switch
inline FloatKey Music() { return {"Music"}; }                      // music volume, 0..1
inline IntKey DifficultyLevel() { return {"Difficulty Level"}; }   // copied into the car controller only
inline IntKey TargetFPS() { return {"Target FPS"}; }               // frame-rate target of race scenes
inline IntKey SunShaft() { return {"Sun Shaft"}; }                 // seeded, read by nothing
inline IntKey Reflection() { return {"Reflection"}; }              // 2 hides shadow projectors; never written
inline IntKey TruckID() { return {"TruckID"}; }                    // picks the "TruckColor" key; never written

// Bookkeeping.
inline IntKey FirstRun() { return {"FirstRun"}; }    // kSeeded once the first-run values are in
inline IntKey OriginalX() { return {"OriginalX"}; }  // screen width at the first run, pixels
inline IntKey OriginalY() { return {"OriginalY"}; }  // screen height at the first run, pixels

// ---- composite keys -----------------------------------------------------------------------------
// `id` and `carID` are indices (never negative in the game's data); their decimal text goes in.

inline IntKey car_owned(int id) { return {"Car" + std::to_string(id)}; }             // owned marker
inline IntKey level_owned(int id) { return {"Level" + std::to_string(id)}; }         // owned marker
inline IntKey award_level(int id) { return {"Award_Level_" + std::to_string(id)}; }  // best place

// Garage choices of one car, by the `carID` its loaders carry.
inline IntKey car_color(int carID) { return {"CarColor" + std::to_string(carID)}; }
inline IntKey car_neon(int carID) { return {"Car" + std::to_string(carID) + "Neon"}; }
inline IntKey car_ring(int carID) { return {"Car" + std::to_string(carID) + "Ring"}; }
inline IntKey car_roof(int carID) { return {"Car" + std::to_string(carID) + "Roof"}; }
inline IntKey car_spoiler(int carID) { return {"Car" + std::to_string(carID) + "Spoiler"}; }
// `itemName` is editor data; a name that is empty, begins with a digit or equals another suffix
// collides with another key, as plain concatenation implies.
inline IntKey car_item(int carID, std::string_view itemName) {
  return {"Car" + std::to_string(carID) + std::string(itemName)};
}
inline FloatKey car_suspension(int carID) { return {"Car" + std::to_string(carID) + "Suspension"}; }
// "TruckColor" followed by a text: the picker appends the decimal text of "TruckID", the loader
// its own `CarID` text.
inline IntKey truck_color(std::string_view suffix) { return {"TruckColor" + std::string(suffix)}; }
inline IntKey truck_color(int truckID) { return truck_color(std::to_string(truckID)); }

// ---- encodings ----------------------------------------------------------------------------------

inline constexpr std::int32_t kOwned = 3;      // "Car"+id, "Level"+id: exactly 3 means owned
inline constexpr std::int32_t kToggleOn = 3;   // "ShowPositionUI", "ShowLocalPosition"
inline constexpr std::int32_t kToggleOff = 0;
inline constexpr std::int32_t kSeeded = 3;     // "FirstRun"
inline constexpr std::int32_t kSwitchOn = 1;   // the 0/1 switches
inline constexpr std::int32_t kSwitchOff = 0;
// "Award_Level_"+id: the best finishing place.
inline constexpr std::int32_t kAwardFirst = 0;   // gold medal
inline constexpr std::int32_t kAwardSecond = 1;  // bronze medal
inline constexpr std::int32_t kAwardThird = 2;   // silver medal
inline constexpr std::int32_t kAwardNone = 3;    // no medal

// ---- first run ----------------------------------------------------------------------------------

// Where a first-run value comes from: a literal of the table or a value of the running game.
enum class FirstRunSource {
  Literal,
  ScreenWidth,          // the screen width in pixels
  ScreenHeight,         // the screen height in pixels
  DefaultQualityLevel,  // the start-up component's quality setting; written only when 0..4
  StartingScore,        // the start-up component's starting money
};

struct FirstRunValue {
  std::string_view key;
  bool is_float = false;
  FirstRunSource source = FirstRunSource::Literal;
  std::int32_t int_value = 0;  // literal integers
  float float_value = 0.0f;    // literal floats
};

// The seeding, in the order it is written. "FirstRun" comes last, so a run that stops part-way
// through seeds again at the next start.
inline constexpr std::array<FirstRunValue, 23> kFirstRunValues{{
    {"OriginalX", false, FirstRunSource::ScreenWidth},
    {"OriginalY", false, FirstRunSource::ScreenHeight},
    {"QualityLevel", false, FirstRunSource::DefaultQualityLevel},
    {"Difficulty Level", false, FirstRunSource::Literal, 0},
    {"ControlType", false, FirstRunSource::Literal, 0},
    {"accelSensibility", true, FirstRunSource::Literal, 0, 100.0f},
    {"SteeringWheelSens", true, FirstRunSource::Literal, 0, 250.0f},
    {"CarColor0", false, FirstRunSource::Literal, 0},
    {"Music", true, FirstRunSource::Literal, 0, 0.7f},
    {"ShowPositionUI", false, FirstRunSource::Literal, kToggleOn},
    {"Car0", false, FirstRunSource::Literal, kOwned},
    {"Level0", false, FirstRunSource::Literal, kOwned},
    {"Award_Level_0", false, FirstRunSource::Literal, kAwardNone},
    {"Award_Level_1", false, FirstRunSource::Literal, kAwardNone},
    {"Award_Level_2", false, FirstRunSource::Literal, kAwardNone},
    {"Award_Level_3", false, FirstRunSource::Literal, kAwardNone},
    {"TotalScores", false, FirstRunSource::StartingScore},
    {"Display FPS", false, FirstRunSource::Literal, kSwitchOff},
    {"Sun Shaft", false, FirstRunSource::Literal, 0},
    {"Dynamic Camera", false, FirstRunSource::Literal, kSwitchOn},
    {"Wheel Smoke", false, FirstRunSource::Literal, kSwitchOn},
    {"Balloons", false, FirstRunSource::Literal, kSwitchOff},
    {"FirstRun", false, FirstRunSource::Literal, kSeeded},
}};

}  // namespace Quenlar::settings
