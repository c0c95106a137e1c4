#pragma once
// What the game asks of the device's display besides drawing. Written by game code; the windowed
// platform applies it after every frame, headless runs only keep it.
namespace engine {

class Screen {
 public:
  // False asks the device never to dim or sleep the screen (a game in play); true lets the screen
  // saver and the dimming timer run as usual (menus).
  bool sleepAllowed = true;
};

}  // namespace engine
