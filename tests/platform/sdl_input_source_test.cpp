// SDL's keyboard events as the Input service hears them: typed text, auto-repeat, and text entry
// switched on only while a field asks for it.
#include "engine/platform/sdl_input_source.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/input/input.h"
#include "engine/run/runtime.h"

namespace engine {
namespace {

// The event starts zeroed and only the scancode names the key, so the source has to find Backspace
// from the scancode. The pressed state follows from the event type.
SDL_Event Key(Uint32 type, SDL_Scancode code, bool repeat) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

SDL_Event Typed(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // Copying one byte less than the buffer holds leaves the final zero of the cleared event in
  // place, so the text stays terminated.
  std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
  return e;
}

// The members depend on their order: the input service is added to the runtime, then the source to
// the service. Both references point at objects owned further up.
struct SdlWorld {
  Runtime rt;
  Input& input = rt.AddSystem(std::make_unique<Input>());
  SdlInputSource& sdl = input.AddSource(std::make_unique<SdlInputSource>());
  SdlWorld() { sdl.reportFocus = false; }
  void Frame(std::initializer_list<SDL_Event> events) {
    // Events are delivered before the frame runs, so that same frame reports them.
    for (const SDL_Event& e : events) sdl.HandleEvent(&e);
    rt.Frame(1 / 60.0f);
  }
};

TEST(SdlInputSource, TextEventsBecomeTypedTextAndRepeatsRepeat) {
  SdlWorld w;
  w.Frame({Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, false), Typed("\xC3\xA7"), Typed("ay")});
  EXPECT_TRUE(w.input.GetKeyDown(KeyCode::Backspace));
  EXPECT_EQ(w.input.textInput(),
            "\xC3\xA7"
            "ay");
  w.Frame({Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, true), Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, true)});
  EXPECT_FALSE(w.input.GetKeyDown(KeyCode::Backspace)) << "a repeat is no new press";
  EXPECT_TRUE(w.input.GetKeyRepeat(KeyCode::Backspace));
  // Typed text lasts one frame: the text from the frame before is gone.
  EXPECT_EQ(w.input.textInput(), "");
  w.Frame({Key(SDL_KEYUP, SDL_SCANCODE_BACKSPACE, false)});
  EXPECT_TRUE(w.input.GetKeyUp(KeyCode::Backspace));
  EXPECT_FALSE(w.input.GetKeyRepeat(KeyCode::Backspace));
}

TEST(SdlInputSource, SdlTypesOnlyWhileAFieldAsks) {
  if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    // The inner scope destroys the runtime and its SDL source before the video subsystem is shut
    // down.
    SdlWorld w;
    w.Frame({});
    EXPECT_FALSE(SDL_IsTextInputActive()) << "shortcuts are not typed as text";
    w.input.BeginTextEntry();
    // The request takes effect when a frame runs, so each change is followed by one before SDL is
    // asked.
    w.Frame({});
    EXPECT_TRUE(SDL_IsTextInputActive());
    w.input.EndTextEntry();
    w.Frame({});
    EXPECT_FALSE(SDL_IsTextInputActive());
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace engine
