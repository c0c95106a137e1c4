#pragma once
// The attribution service's purchase event, sent by the store on a successful purchase. The revenue
// goes as a number and in the bought product's own currency, so a dashboard can add purchases up.
#include <string>
#include <string_view>

#include "game/core/singleton.h"

namespace game {

class AttributionEvents : public Singleton<AttributionEvents> {
 public:
  // `revenue` in units of `currencyCode` (ISO 4217, "EUR").
  void IapEvent(double revenue, std::string_view currencyCode, std::string_view contentName);

 protected:
  void AwakeSingleton() override;
};

// The revenue as the attribution service reads it: plain decimal, at most two decimals, no trailing
// zeros ("4.99", "10", "0.5").
std::string RevenueText(double revenue);

}  // namespace game
