#pragma once
// The texts the front end's shop shows, spelt once: money labels, price labels and purchase
// messages. Money and prices are plain decimal integers.

#include <cstdint>
#include <string>
#include <string_view>

namespace Quenlar::frontend {

inline constexpr std::string_view kNotEnoughScore = "Not Enough Score";
inline constexpr std::string_view kSuccessfullyPurchased = "Successfully Purchased";

// "Total Scores : 1400"
inline std::string money_label(std::int64_t money) { return "Total Scores : " + std::to_string(money); }
// A level's price label: "Price : 2500"
inline std::string level_price_label(std::int64_t price) { return "Price : " + std::to_string(price); }
// The displayed car's price label: "2500 $"
inline std::string car_price_label(std::int64_t price) { return std::to_string(price) + " $"; }

}  // namespace Quenlar::frontend
