#pragma once
// Every key the game keeps in the persistent settings store, with its value type, and the values a
// first run seeds. This header is the one place where key texts are spelt; components name keys
// through these constants and builders, never through string literals of their own.
//
// Contents
//   Typed keys      Key<V>, IntKey, FloatKey, read, write, add_clamped
//   Fixed keys      text::* (each text once), typed builders TotalScores(), Music(), ...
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
// Each text is spelt once here; the first-run table and the typed builders below use it. The
// builders are functions rather than global strings, so no static initialisation order can hand
// out an empty key.
namespace text {
// Money and progress.
inline constexpr std::string_view TotalScores = "TotalScores";  // int, the player's money
inline constexpr std::string_view CarID = "CarID";              // int, chosen car: index into the car lists
inline constexpr std::string_view LevelID = "LevelID";          // int, chosen level: index into the race scenes
inline constexpr std::string_view Coins = "Coins";              // int, developer counter; nothing reads it
// Settings.
inline constexpr std::string_view QualityLevel = "QualityLevel";            // int 0..5, quality dropdown index
inline constexpr std::string_view ControlType = "ControlType";              // int: 0 arrows, 1 joystick, 2 tilt
inline constexpr std::string_view AccelSensibility = "accelSensibility";    // float, tilt steering gain
inline constexpr std::string_view SteeringWheelSens = "SteeringWheelSens";  // float, touch wheel's largest angle, deg
inline constexpr std::string_view WheelSmoke = "Wheel Smoke";               // int 0/1 switch
inline constexpr std::string_view DynamicCamera = "Dynamic Camera";         // int 0/1 switch
inline constexpr std::string_view DisplayFPS = "Display FPS";               // int 0/1 switch
inline constexpr std::string_view ShowPositionUI = "ShowPositionUI";        // int 3/0 toggle
inline constexpr std::string_view ShowLocalPosition = "ShowLocalPosition";  // int 3/0 toggle
inline constexpr std::string_view DOF = "DOF";                              // int 0/1 switch
inline constexpr std::string_view MotionBlur = "MotionBlur";                // int 0/1 switch
inline constexpr std::string_view Balloons = "Balloons";                    // int 0/1 switch
inline constexpr std::string_view Music = "Music";                          // float, music volume 0..1
inline constexpr std::string_view DifficultyLevel = "Difficulty Level";     // int, copied into the car controller
inline constexpr std::string_view TargetFPS = "Target FPS";                 // int, frame-rate target of race scenes
inline constexpr std::string_view SunShaft = "Sun Shaft";                   // int, seeded, read by nothing
inline constexpr std::string_view Reflection = "Reflection";                // int, 2 hides shadow projectors; never written
inline constexpr std::string_view TruckID = "TruckID";                      // int, picks the "TruckColor" key; never written
// Bookkeeping.
inline constexpr std::string_view FirstRun = "FirstRun";    // int, kSeeded once the first-run values are in
inline constexpr std::string_view OriginalX = "OriginalX";  // int, screen width at the first run, pixels
inline constexpr std::string_view OriginalY = "OriginalY";  // int, screen height at the first run, pixels
}  // namespace text

inline IntKey TotalScores() { return {std::string(text::TotalScores)}; }
inline IntKey CarID() { return {std::string(text::CarID)}; }
inline IntKey LevelID() { return {std::string(text::LevelID)}; }
inline IntKey Coins() { return {std::string(text::Coins)}; }
inline IntKey QualityLevel() { return {std::string(text::QualityLevel)}; }
inline IntKey ControlType() { return {std::string(text::ControlType)}; }
inline FloatKey AccelSensibility() { return {std::string(text::AccelSensibility)}; }
inline FloatKey SteeringWheelSens() { return {std::string(text::SteeringWheelSens)}; }
inline IntKey WheelSmoke() { return {std::string(text::WheelSmoke)}; }
inline IntKey DynamicCamera() { return {std::string(text::DynamicCamera)}; }
inline IntKey DisplayFPS() { return {std::string(text::DisplayFPS)}; }
inline IntKey ShowPositionUI() { return {std::string(text::ShowPositionUI)}; }
inline IntKey ShowLocalPosition() { return {std::string(text::ShowLocalPosition)}; }
inline IntKey DOF() { return {std::string(text::DOF)}; }
inline IntKey MotionBlur() { return {std::string(text::MotionBlur)}; }
inline IntKey Balloons() { return {std::string(text::Balloons)}; }
inline FloatKey Music() { return {std::string(text::Music)}; }
inline IntKey DifficultyLevel() { return {std::string(text::DifficultyLevel)}; }
inline IntKey TargetFPS() { return {std::string(text::TargetFPS)}; }
inline IntKey SunShaft() { return {std::string(text::SunShaft)}; }
inline IntKey Reflection() { return {std::string(text::Reflection)}; }
inline IntKey TruckID() { return {std::string(text::TruckID)}; }
inline IntKey FirstRun() { return {std::string(text::FirstRun)}; }
inline IntKey OriginalX() { return {std::string(text::OriginalX)}; }
inline IntKey OriginalY() { return {std::string(text::OriginalY)}; }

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
    {text::OriginalX, false, FirstRunSource::ScreenWidth},
    {text::OriginalY, false, FirstRunSource::ScreenHeight},
    {text::QualityLevel, false, FirstRunSource::DefaultQualityLevel},
    {text::DifficultyLevel, false, FirstRunSource::Literal, 0},
    {text::ControlType, false, FirstRunSource::Literal, 0},
    {text::AccelSensibility, true, FirstRunSource::Literal, 0, 100.0f},
    {text::SteeringWheelSens, true, FirstRunSource::Literal, 0, 250.0f},
    {"CarColor0", false, FirstRunSource::Literal, 0},
    {text::Music, true, FirstRunSource::Literal, 0, 0.7f},
    {text::ShowPositionUI, false, FirstRunSource::Literal, kToggleOn},
    {"Car0", false, FirstRunSource::Literal, kOwned},
    {"Level0", false, FirstRunSource::Literal, kOwned},
    {"Award_Level_0", false, FirstRunSource::Literal, kAwardNone},
    {"Award_Level_1", false, FirstRunSource::Literal, kAwardNone},
    {"Award_Level_2", false, FirstRunSource::Literal, kAwardNone},
    {"Award_Level_3", false, FirstRunSource::Literal, kAwardNone},
    {text::TotalScores, false, FirstRunSource::StartingScore},
    {text::DisplayFPS, false, FirstRunSource::Literal, kSwitchOff},
    {text::SunShaft, false, FirstRunSource::Literal, 0},
    {text::DynamicCamera, false, FirstRunSource::Literal, kSwitchOn},
    {text::WheelSmoke, false, FirstRunSource::Literal, kSwitchOn},
    {text::Balloons, false, FirstRunSource::Literal, kSwitchOff},
    {text::FirstRun, false, FirstRunSource::Literal, kSeeded},
}};
static_assert(kFirstRunValues.back().key == text::FirstRun, "the seeded marker must be written last");

}  // namespace Quenlar::settings
